/*
 * Implements the file calls that the rest of the program reaches through a table of functions, on
 * top of the Win32 API. Most calls first ask Fault, which can set a last error, so that a staged
 * failure takes the same path through MapError as a real one. Results are the program's error
 * numbers, with 0 for success, and data comes back through pointers. What concerns leftover files
 * and the process number comes from temporary_files.cc.
 */
#include "host/file_system.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/error_numbers.h"
#include "host/host_calls.h"
#include "host/windows/errors.h"
#include "host/windows/temporary_files.h"

namespace host {

namespace {

// With 10 ms between tries, 100 pauses make about a second before MoveOver gives up.
constexpr int kRenameAttempts = 100;

HANDLE ToHandle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
}
FileHandle FromHandle(HANDLE handle) {
  return static_cast<FileHandle>(reinterpret_cast<intptr_t>(handle));
}

}  // namespace

int ResolveName(const char* name, char* host_name, size_t size) {
  // Windows reads DOS names itself: drives, backslashes and any case.
  size_t length = std::strlen(name);
  // Equal is already too long, as the terminator needs a byte: a name of 80 characters needs a
  // size of 81.
  if (length >= size) return kPathNotFound;
  std::memcpy(host_name, name, length + 1);
  return 0;
}

namespace {

int OpenFile(const char* name, FileHandle* handle) {
  if (Fault("open", ERROR_ACCESS_DENIED)) return MapError(GetLastError(), Side::kReading);
  // Sharing everything lets other processes write, rename over or delete the file while it is
  // being read.
  HANDLE opened =
      CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return MapError(GetLastError(), Side::kReading);
  *handle = FromHandle(opened);
  return 0;
}

int CreateNew(const char* name, FileHandle* handle) {
  if (Fault("create", ERROR_ACCESS_DENIED)) return MapError(GetLastError(), Side::kWriting);
  // Shared for deletion, so that Ctrl-C can remove it while it is still open.
  HANDLE created = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // CREATE_NEW never opens an existing file. A taken name gets a number of its own, so that a
    // caller can tell it from a real failure and try another name.
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? kNameTaken
               : MapError(error, Side::kWriting);
  }
  *handle = FromHandle(created);
  return 0;
}

int FlushFileBuffersOf(FileHandle handle, const char*) {
  if (Fault("fsync", ERROR_WRITE_FAULT)) return MapError(GetLastError(), Side::kWriting);
  return FlushFileBuffers(ToHandle(handle)) ? 0 : MapError(GetLastError(), Side::kWriting);
}

int Read(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) {
  if (Fault("read", ERROR_READ_FAULT)) return MapError(GetLastError(), Side::kReading);
  DWORD read = 0;
  if (!ReadFile(ToHandle(handle), buffer, static_cast<DWORD>(count), &read, nullptr)) {
    DWORD error = GetLastError();
    // A pipe whose writer has closed it reports an error where a file just reads 0 bytes; both
    // count as the end of the input, with success and *got at 0.
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF)
      return MapError(error, Side::kReading);
  }
  *got = read;
  return 0;
}

int ReadAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  if (Fault("pread", ERROR_READ_FAULT)) return MapError(GetLastError(), Side::kReading);
  OVERLAPPED at = {};
  // The offset travels in two halves: 0x100000010 becomes 0x10 here and 1 in OffsetHigh. On a
  // handle opened without overlapped mode, as OpenFile does, the read still finishes before
  // returning, but it also moves the position that Read goes on from.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(ToHandle(handle), buffer, static_cast<DWORD>(count), &read, &at)) {
    DWORD error = GetLastError();
    // A read with an explicit offset at or past the end fails with this error instead of
    // succeeding with 0 bytes; the caller sees *got at 0.
    if (error != ERROR_HANDLE_EOF) return MapError(error, Side::kReading);
  }
  *got = read;
  return 0;
}

int Write(FileHandle handle, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (Fault("write", ERROR_DISK_FULL)) return MapError(GetLastError(), Side::kWriting);
    DWORD written = 0;
    if (!WriteFile(ToHandle(handle), bytes, static_cast<DWORD>(count), &written, nullptr)) {
      return MapError(GetLastError(), Side::kWriting);
    }
    // A write that succeeds without taking a byte would otherwise keep this loop running forever.
    // Shorter writes just go on with the rest.
    if (written == 0) return kDiskWriteError;
    bytes += written;
    count -= written;
  }
  return 0;
}

int DescribeHandle(FileHandle handle, FileKind* kind, uint64_t* size) {
  if (Fault("fstat", ERROR_READ_FAULT)) return MapError(GetLastError(), Side::kReading);
  *size = 0;
  *kind = FileKind::kStream;
  // Pipes and consoles have no length to ask for, so they stay streams of size 0, and that is no
  // error.
  if (GetFileType(ToHandle(handle)) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(ToHandle(handle), &length)) return MapError(GetLastError(), Side::kReading);
  *kind = FileKind::kRegular;
  *size = static_cast<uint64_t>(length.QuadPart);
  return 0;
}

int IdentifyHandle(FileHandle handle, FileIdentity* identity) {
  if (Fault("fstat", ERROR_READ_FAULT)) return MapError(GetLastError(), Side::kReading);
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(ToHandle(handle), &information))
    return MapError(GetLastError(), Side::kReading);
  // Volume and file index together name the file itself, so two open handles can be compared even
  // when they were opened under different names.
  identity->volume = information.dwVolumeSerialNumber;
  identity->file =
      static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
  return 0;
}

int Close(FileHandle handle) {
  if (Fault("close", ERROR_WRITE_FAULT)) {
    // The handle is closed even when a failure is staged, or it would stay open for the rest of
    // the run.
    CloseHandle(ToHandle(handle));
    return MapError(GetLastError(), Side::kWriting);
  }
  return CloseHandle(ToHandle(handle)) ? 0 : MapError(GetLastError(), Side::kWriting);
}

int MoveOver(const char* from, const char* to) {
  if (Fault("rename", ERROR_ACCESS_DENIED)) return MapError(GetLastError(), Side::kWriting);
  // While another node replaces the same list, Windows refuses for a moment: try again
  // for about a second, as that lasts only as long as the other move.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = GetLastError();
    bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    // The first try is attempt 0, so the last is the 101st. A refusal that is permanent, such as a
    // target without write permission, also costs the whole second before it is reported.
    if (!busy || attempt == kRenameAttempts) return MapError(error, Side::kWriting);
    Sleep(10);
  }
}

// Has no result: a file that is already gone or can't be deleted is passed over.
void RemoveByName(const char* name) { DeleteFileA(name); }

}  // namespace

// Windows has no file without a name: the list goes to a named temporary file. Its rename
// is written through (MOVEFILE_WRITE_THROUGH), so no folder needs a flush, and it replaces
// a file in one step: no kept copy.
HostCalls PlatformCalls() {
  return {.open_for_reading = OpenFile,
          .create_exclusive = CreateNew,
          .read_bytes = Read,
          .read_bytes_at = ReadAt,
          .write_bytes = Write,
          .describe = DescribeHandle,
          .identify = IdentifyHandle,
          .close_file = Close,
          .flush_file = FlushFileBuffersOf,
          .rename_over = MoveOver,
          .remove_file = RemoveByName,
          .each_file_like = EachFileLike,
          .remove_left = RemoveLeftFile,
          .process_number = ProcessNumber};
}

}  // namespace host
