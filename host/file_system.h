#pragma once

#include <cstddef>
#include <cstdint>

#include "host/error_numbers.h"
#include "host/platform.h"  // kMaxHostName and the block sizes, from the host's folder

// The host's file calls. Every call the program makes on a file goes through here and
// returns the program's error number (0 for success), so that callers never see the
// host's own codes and a test build can make any one call fail.
namespace host {

/// An open file of the host.
using FileHandle = int;

/// What kind of thing an open handle refers to.
enum class FileKind { kRegular, kDirectory, kStream };

/// What a look at a name found; kUnknown when the look itself failed.
enum class Presence { kAbsent, kPresent, kUnknown };

/// What a rename to a free name is for, in the replace by way of a kept copy: the old list
/// stepping aside to its kept name, the new one taking the list's name, or the old one put
/// back. The fault hook names each of them apart.
enum class RenameStep { kStepAside, kTakePlace, kPutBack };

/// The longest temporary name beside a host name.
constexpr size_t kMaxTemporaryName = kMaxHostName + 32;

/// Turns a name as the program was given it into the host's name for the same file; on
/// POSIX hosts this reads DOS-style names (drive, backslashes, any case).
int ResolveName(const char* name, char* host_name, size_t size);

/// Opens an existing file for reading only.
int OpenForReading(const char* name, FileHandle* handle);
/// Creates a new file for writing; kNameTaken when the name exists already.
int CreateExclusive(const char* name, FileHandle* handle);
/// Creates a file without a name, for writing, in the folder that holds `beside`: nothing is
/// left of it if the process dies before NameUnnamed.
int CreateUnnamed(const char* beside, FileHandle* handle);
/// Gives a file from CreateUnnamed the name `name`; kNameTaken when the name exists already.
int NameUnnamed(FileHandle handle, const char* name);
/// Forces the data written to an open file onto the disk; `beside` names a file in the same
/// folder (the file's target).
int FlushFile(FileHandle handle, const char* beside);
/// Forces the folder that holds `file` onto the disk, so that a rename in it stays done.
int FlushFolder(const char* file);
/// Asks the file system beneath the host, where the program cannot flush it (DOS on an
/// emulator's host folder), to write a file just created out as soon as it is closed.
void MarkForWriteOut(FileHandle handle);
/// Waits until the file system beneath the host has written out `name`, closed and
/// `length` bytes long, so that no rename after it reaches the disk before its data.
void AwaitWriteOut(const char* name, uint64_t length);
/// Reads up to `count` bytes at the current position; `*got` is 0 at the end of the file.
int ReadBytes(FileHandle handle, uint8_t* buffer, size_t count, size_t* got);
/// Reads up to `count` bytes at `offset`, leaving the position alone.
int ReadBytesAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got);
/// Writes all `count` bytes; a write that stores fewer is a failure.
int WriteBytes(FileHandle handle, const uint8_t* bytes, size_t count);
/// Tells the kind of an open file and, for a regular one, its size.
int Describe(FileHandle handle, FileKind* kind, uint64_t* size);
/// What tells a file from every other of its host while it exists: its volume and its
/// number there. A file made anew in its place has another number, or lies on another volume.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
/// The identity of an open regular file; kDiskReadError where the host cannot tell it.
int IdentifyFile(FileHandle handle, FileIdentity* identity);
/// Closes a handle.
int CloseFile(FileHandle handle);
/// Moves `from` over `to` in one step, replacing `to` if it exists.
int RenameOver(const char* from, const char* to);
/// Deletes a file; used only to clean up, so failures are ignored.
void RemoveFile(const char* name);

/// Remembers a file to delete if the run ends before it is committed (one at a time).
void RegisterTemporaryFile(const char* name);
/// Forgets the registered file once it has been committed.
void ForgetTemporaryFile();
/// Deletes the registered file, if any; safe inside a signal handler.
void RemoveTemporaryFile();

}  // namespace host
