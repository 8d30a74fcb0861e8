#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "host/kept_copy.h"

// The file calls whose steps differ by host and that the test build's planted faults take
// the place of. Each host gives its own; the calls of file_system.h go through Steps().
namespace host {

/// One host's steps, each returning the program's error number.
struct FileSteps {
  /// CreateUnnamed.
  int (*create_unnamed)(const char* beside, FileHandle* handle);
  /// NameUnnamed.
  int (*name_unnamed)(FileHandle handle, const char* name);
  /// FlushFile.
  int (*flush_file)(FileHandle handle, const char* beside);
  /// FlushFolder.
  int (*flush_folder)(const char* file);
  /// RenameOver.
  int (*rename_over)(const char* from, const char* to);
  /// SettleLeftFiles.
  int (*settle_left_files)(const char* target, uint8_t* scratch, size_t size);
  /// Creates `name` for writing, cutting a file that is there to nothing; null where unused.
  int (*create_truncating)(const char* name, FileHandle* handle);
  /// MarkForWriteOut; null where FlushFile puts a file on the disk itself.
  void (*mark_for_write_out)(FileHandle handle);
  /// AwaitWriteOut; null where FlushFile puts a file on the disk itself.
  void (*await_write_out)(const char* name, uint64_t length);
  /// The replace for file systems that cannot rename over a file; null where unused.
  KeptCopyCalls kept_copy;
};

/// The host's own steps.
FileSteps HostFileSteps();
/// The steps the calls take: the host's, with the faults the test build plants in place.
const FileSteps& Steps();

}  // namespace host
