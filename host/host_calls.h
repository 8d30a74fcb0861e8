#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "host/kept_copy.h"

// The host's calls that the program makes, as one table: each host fills it in its own
// folder (PlatformCalls), and the calls of file_system.h go through Calls(). The test build
// installs the same table with its planted faults in place (host/planted_faults.cc).
namespace host {

/// Every host call the program makes on files and the clock; each returns the program's
/// error number where it returns an int.
struct HostCalls {
  /// Opens an existing file for reading (OpenForReading).
  int (*open_for_reading)(const char* name, FileHandle* handle) = nullptr;
  /// Creates a file whose name must be free (CreateExclusive).
  int (*create_exclusive)(const char* name, FileHandle* handle) = nullptr;
  /// Creates a file without a name beside another (CreateUnnamed); null where the host has
  /// none, and CreateUnnamed answers kUnnamedUnsupported.
  int (*create_unnamed)(const char* beside, FileHandle* handle) = nullptr;
  /// Gives a file without a name its name (NameUnnamed); null where the host has none.
  int (*name_unnamed)(FileHandle handle, const char* name) = nullptr;
  /// Reads at the handle's position (ReadBytes).
  int (*read_bytes)(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) = nullptr;
  /// Reads at an offset (ReadBytesAt).
  int (*read_bytes_at)(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count,
                       size_t* got) = nullptr;
  /// Writes every byte (WriteBytes).
  int (*write_bytes)(FileHandle handle, const uint8_t* bytes, size_t count) = nullptr;
  /// Tells a handle's kind and size (Describe).
  int (*describe)(FileHandle handle, FileKind* kind, uint64_t* size) = nullptr;
  /// Closes a handle (CloseFile).
  int (*close_file)(FileHandle handle) = nullptr;
  /// Puts a file's data on the disk (FlushFile).
  int (*flush_file)(FileHandle handle, const char* beside) = nullptr;
  /// Puts a folder's names on the disk (FlushFolder); null where renames are written through.
  int (*flush_folder)(const char* file) = nullptr;
  /// Asks the file system beneath the host to write a file out when it is closed
  /// (MarkForWriteOut); null where FlushFile puts a file on the disk itself.
  void (*mark_for_write_out)(FileHandle handle) = nullptr;
  /// Waits for that write (AwaitWriteOut); null where FlushFile puts a file on the disk.
  void (*await_write_out)(const char* name, uint64_t length) = nullptr;
  /// Moves one file over another (RenameOver).
  int (*rename_over)(const char* from, const char* to) = nullptr;
  /// Deletes a file to clean up (RemoveFile).
  void (*remove_file)(const char* name) = nullptr;
  /// Settles what a stopped run left (SettleLeftFiles).
  int (*settle_left_files)(const char* target, uint8_t* scratch, size_t size) = nullptr;
  /// Tells whether `file`'s folder is on FAT or exFAT, where Linux's rename over a file is
  /// unsafe; null where the host's rename needs no such look.
  int (*on_fat)(const char* file, bool* fat) = nullptr;
  /// Minutes since 1980 by the host's clock, for the age of a left file; null where the
  /// host ages left files by the file system's own times.
  long (*minutes_now)() = nullptr;
  /// What a critical error is answered with (DOS's int 24h: 1 retry, 2 abort, 3 fail); 0
  /// where the host has none.
  int critical_error_answer = 0;
  /// The replace where a rename cannot put one file over another safely; null where unused.
  KeptCopyCalls kept_copy = {};
};

/// The host's own table.
HostCalls PlatformCalls();
/// The table the program's calls go through: the host's own, or in the test build the
/// same with the faults that KVZ_FAULT_PLANT names in place.
const HostCalls& Calls();

}  // namespace host
