/*
 * Carries out the program's file operations with POSIX calls, giving 0 or an error number where a
 * result is reported. A call that tests can make fail passes KVZ_FAULT first, which sets errno so
 * that a simulated failure is mapped like a real one. Opening goes through MapOpenError, which
 * looks at the folder as well. One temporary file can be registered at a time, in a static name
 * and flag that RemoveTemporaryFile can use from a signal handler.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/error_numbers.h"
#include "host/fault_hook.h"
#include "host/file_system.h"

namespace host {
namespace {

// Which side of the disk a failed call was on, for errors without a number of their own.
enum class Side { kReading, kWriting };

int MapError(int error, Side side) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kDiskWriteError;
    default:
      // The side decides what is left: EIO is a read error when reading and a write error when
      // writing.
      return side == Side::kReading ? kDiskReadError : kDiskWriteError;
  }
}

// A missing file in a missing folder is "path not found", as DOS tells them apart.
int MapOpenError(int error, const char* name, Side side) {
  if (error != ENOENT) return MapError(error, side);
  const char* slash = strrchr(name, '/');
  // With no folder in the name, or only the root, there is no folder to be missing.
  if (slash == nullptr || slash == name) return kFileNotFound;
  char folder[4096];
  size_t length = static_cast<size_t>(slash - name);
  if (length >= sizeof folder) return kPathNotFound;
  memcpy(folder, name, length);
  folder[length] = '\0';
  struct stat info;
  // stat follows links, so a link to a folder counts as a folder.
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

// Makes a call fail when the test build's fault hook says so, with a realistic errno.
#define KVZ_FAULT(call, realistic_errno) \
  (FaultHere(call) ? (errno = FaultError(realistic_errno), true) : false)

char temporary_name[kMaxTemporaryName];
volatile sig_atomic_t temporary_registered = 0;

}  // namespace

int OpenForReading(const char* name, FileHandle* handle) {
  int fd;
  if (KVZ_FAULT("open", EACCES)) return MapOpenError(errno, name, Side::kReading);
  // A signal can interrupt the call before it opens anything; it is then simply repeated.
  do fd = open(name, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return MapOpenError(errno, name, Side::kReading);
  *handle = fd;
  return 0;
}

int CreateExclusive(const char* name, FileHandle* handle) {
  int fd;
  if (KVZ_FAULT("create", EACCES)) return MapOpenError(errno, name, Side::kWriting);
  do fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  // -1 is kept apart from the error numbers: O_EXCL found the name taken, and nothing was opened.
  if (fd < 0) return errno == EEXIST ? -1 : MapOpenError(errno, name, Side::kWriting);
  *handle = fd;
  return 0;
}

int ReadBytes(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) {
  ssize_t n;
  if (KVZ_FAULT("read", EIO)) return MapError(errno, Side::kReading);
  do n = read(handle, buffer, count);
  while (n < 0 && errno == EINTR);
  if (n < 0) return MapError(errno, Side::kReading);
  *got = static_cast<size_t>(n);
  return 0;
}

int ReadBytesAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  ssize_t n;
  if (KVZ_FAULT("pread", EIO)) return MapError(errno, Side::kReading);
  // pread leaves the handle's position alone, so calls to ReadBytes go on where they were.
  do n = pread(handle, buffer, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) return MapError(errno, Side::kReading);
  *got = static_cast<size_t>(n);
  return 0;
}

int WriteBytes(FileHandle handle, const uint8_t* bytes, size_t count) {
  // write may take only a part: of 100 bytes with 60 taken, the next pass sends the last 40.
  while (count > 0) {
    ssize_t n;
    if (KVZ_FAULT("write", ENOSPC)) return MapError(errno, Side::kWriting);
    do n = write(handle, bytes, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return MapError(errno, Side::kWriting);
    // Without this, a write that takes nothing would repeat forever.
    if (n == 0) return kDiskWriteError;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

int Describe(FileHandle handle, FileKind* kind, uint64_t* size) {
  struct stat info;
  if (KVZ_FAULT("fstat", EIO)) return MapError(errno, Side::kReading);
  if (fstat(handle, &info) != 0) return MapError(errno, Side::kReading);
  *kind = S_ISDIR(info.st_mode)   ? FileKind::kDirectory
          : S_ISREG(info.st_mode) ? FileKind::kRegular
                                  : FileKind::kStream;
  *size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
  return 0;
}

int CloseFile(FileHandle handle) {
  // A close interrupted by a signal has still released the handle on Linux: never retry it.
  if (KVZ_FAULT("close", EIO)) {
    close(handle);
    return MapError(errno, Side::kWriting);
  }
  if (close(handle) != 0 && errno != EINTR) return MapError(errno, Side::kWriting);
  return 0;
}

int RenameOver(const char* from, const char* to) {
  if (KVZ_FAULT("rename", EACCES)) return MapError(errno, Side::kWriting);
  // rename replaces the target in one step, but only within one file system; across two it fails
  // with EXDEV, which becomes kDiskWriteError.
  if (rename(from, to) != 0) return MapError(errno, Side::kWriting);
  return 0;
}

void RemoveFile(const char* name) { unlink(name); }

void RegisterTemporaryFile(const char* name) {
  // The flag is down while the name changes, so a signal handler finds no file registered instead
  // of half a name.
  temporary_registered = 0;
  strncpy(temporary_name, name, sizeof temporary_name - 1);
  // strncpy writes no zero when the name fills the buffer.
  temporary_name[sizeof temporary_name - 1] = '\0';
  temporary_registered = 1;
}

void ForgetTemporaryFile() { temporary_registered = 0; }

void RemoveTemporaryFile() {
  if (temporary_registered == 0) return;
  // Cleared before the unlink, so a second call does nothing.
  temporary_registered = 0;
  unlink(temporary_name);
}

unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }

}  // namespace host
