/*
 * Routes the calls whose steps differ by host through one FileSteps table, made from the host's
 * own steps with any planted faults put in.
 */
#include "host/file_steps.h"

#include "host/planted_faults.h"

namespace host {

const FileSteps& Steps() {
  // Built on the first call and then kept, so later calls see the same choice of faults.
  static const FileSteps steps = WithPlantedFaults(HostFileSteps());
  return steps;
}

int CreateUnnamed(const char* beside, FileHandle* handle) {
  // Called without a null test, unlike the two write-out steps below, so the table must supply a
  // function here.
  return Steps().create_unnamed(beside, handle);
}

int NameUnnamed(FileHandle handle, const char* name) { return Steps().name_unnamed(handle, name); }

int FlushFile(FileHandle handle, const char* beside) { return Steps().flush_file(handle, beside); }

int FlushFolder(const char* file) { return Steps().flush_folder(file); }

void MarkForWriteOut(FileHandle handle) {
  if (Steps().mark_for_write_out != nullptr) Steps().mark_for_write_out(handle);
}

void AwaitWriteOut(const char* name, uint64_t length) {
  if (Steps().await_write_out != nullptr) Steps().await_write_out(name, length);
}

int RenameOver(const char* from, const char* to) { return Steps().rename_over(from, to); }

int SettleLeftFiles(const char* target, uint8_t* scratch, size_t size) {
  return Steps().settle_left_files(target, scratch, size);
}

}  // namespace host
