#include "host/planted_faults.h"

#include "host/error_numbers.h"
#include "host/fault_hook.h"

namespace host {

#ifdef KVZ_FAULT_INJECTION
namespace {

FileSteps host_steps;  // the steps the planted ones stand in for

int Succeed(const char*, const char*) { return 0; }
int SucceedNaming(FileHandle, const char*) { return 0; }
int SucceedFlushing(FileHandle, const char*) { return 0; }
int SucceedFlushingFolder(const char*) { return 0; }
int SettleNothing(const char*, uint8_t*, size_t) { return 0; }

int CreateInPlace(const char* beside, FileHandle* handle) {
  return host_steps.create_truncating(beside, handle);
}

int DeleteFirst(const char* from, const char* to) {
  RemoveFile(to);
  return host_steps.kept_copy.rename("rename", from, to) == 0 ? 0 : kAccessDenied;
}

// The scratch is on the stack: the DOS test build has no room left for it in its data.
int SettleLate(const char* from, const char* to) {
  uint8_t scratch[3 * 512];
  int error = host_steps.settle_left_files(to, scratch, sizeof scratch);
  return error != 0 ? error : host_steps.rename_over(from, to);
}

int DeleteInstead(const KeptCopyCalls& calls, const char* kept, const char*) {
  return DeleteKept(calls, kept);
}

int RemoveWithoutALook(const char* name) { return host_steps.kept_copy.remove(name); }

void PlantInPlace(FileSteps& steps) {
  if (steps.create_truncating == nullptr) return;
  steps.create_unnamed = CreateInPlace;
  steps.name_unnamed = SucceedNaming;
  steps.rename_over = Succeed;
}

void PlantDeleteFirst(FileSteps& steps) {
  if (steps.kept_copy.rename != nullptr) steps.rename_over = DeleteFirst;
}

void PlantSettleLate(FileSteps& steps) {
  steps.settle_left_files = SettleNothing;
  steps.rename_over = SettleLate;
}

void PlantDeleteLoneOld(FileSteps& steps) { steps.kept_copy.put_back = DeleteInstead; }
void PlantNoLook(FileSteps& steps) { steps.kept_copy.remove_left = RemoveWithoutALook; }
void PlantSkipFileFlush(FileSteps& steps) { steps.flush_file = SucceedFlushing; }

void PlantSkipFolderFlush(FileSteps& steps) { steps.flush_folder = SucceedFlushingFolder; }

void PlantNoWriteOut(FileSteps& steps) {
  steps.mark_for_write_out = nullptr;
  steps.await_write_out = nullptr;
}

// Every fault a test build can plant. Those without a step to stand in for are read where
// the host keeps what they change: "fat" takes every folder for one on FAT (POSIX),
// "date-only" ages left files by their date alone and "int24-retry" answers a critical
// error with Retry (DOS).
const struct {
  const char* word;
  void (*plant)(FileSteps& steps);
} kPlantedFaults[] = {
    {"in-place", PlantInPlace},               // the list cut and written where it lies
    {"delete-first", PlantDeleteFirst},       // the list deleted before the new one has its name
    {"settle-late", PlantSettleLate},         // left files settled once the list is written
    {"delete-lone-old", PlantDeleteLoneOld},  // a lone kept copy deleted, not put back
    {"no-look", PlantNoLook},                 // left files deleted without a look at the FAT
    {"skip-file-flush", PlantSkipFileFlush},  // the list renamed before it is on the disk
    {"skip-folder-flush", PlantSkipFolderFlush},  // renames and deletes left in the cache
    {"no-write-out", PlantNoWriteOut},  // a host beneath DOS left to write the list when it likes
    {"fat", nullptr},
    {"date-only", nullptr},
    {"int24-retry", nullptr},
};

}  // namespace

FileSteps WithPlantedFaults(const FileSteps& steps) {
  host_steps = steps;
  FileSteps planted = steps;
  for (const auto& fault : kPlantedFaults) {
    if (fault.plant != nullptr && Planted(fault.word)) fault.plant(planted);
  }
  return planted;
}

#else
FileSteps WithPlantedFaults(const FileSteps& steps) { return steps; }
#endif

}  // namespace host
