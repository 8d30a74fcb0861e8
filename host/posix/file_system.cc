#include "host/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/error_numbers.h"
#include "host/posix/calls.h"

namespace host {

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
      return side == Side::kReading ? kDiskReadError : kDiskWriteError;
  }
}

int MapOpenError(int error, const char* name, Side side) {
  if (error != ENOENT) return MapError(error, side);
  const char* slash = strrchr(name, '/');
  if (slash == nullptr || slash == name) return kFileNotFound;
  char folder[4096];
  size_t length = static_cast<size_t>(slash - name);
  if (length >= sizeof folder) return kPathNotFound;
  memcpy(folder, name, length);
  folder[length] = '\0';
  struct stat info;
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

namespace {

// The folder that holds `file`: everything before its last slash.
void FolderOf(const char* file, char (&folder)[kMaxHostName]) {
  const char* slash = strrchr(file, '/');
  size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - file);
  if (slash == file) length = 1;  // the root
  if (length >= sizeof folder) length = sizeof folder - 1;
  if (length == 0) {
    strcpy(folder, ".");
    return;
  }
  memcpy(folder, file, length);
  folder[length] = '\0';
}

char temporary_name[kMaxTemporaryName];
volatile sig_atomic_t temporary_registered = 0;

}  // namespace

int OpenForReading(const char* name, FileHandle* handle) {
  int fd;
  if (KVZ_FAULT("open", EACCES)) return MapOpenError(errno, name, Side::kReading);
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
  if (fd < 0) return errno == EEXIST ? kNameTaken : MapOpenError(errno, name, Side::kWriting);
  *handle = fd;
  return 0;
}

int CreateUnnamed(const char* beside, FileHandle* handle) {
#ifdef O_TMPFILE
  char folder[kMaxHostName];
  FolderOf(beside, folder);
  int fd = -1;
  if (!KVZ_FAULT("create-unnamed", EACCES)) {
    do fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
  }
  if (fd >= 0) {
    *handle = fd;
    return 0;
  }
  // Network shares and FUSE folders often refuse; older kernels take O_TMPFILE for a folder.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return kUnnamedUnsupported;
  return MapOpenError(errno, beside, Side::kWriting);
#else
  (void)beside;
  (void)handle;
  return kUnnamedUnsupported;
#endif
}

int NameUnnamed(FileHandle handle, const char* name) {
  // The link through /proc needs no privilege; AT_EMPTY_PATH does, but needs no /proc.
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", handle);
  if (KVZ_FAULT("link", EIO)) return MapError(errno, Side::kWriting);
  int result = linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
  if (result != 0 && errno == ENOENT) result = linkat(handle, "", AT_FDCWD, name, AT_EMPTY_PATH);
#endif
  if (result == 0) return 0;
  return errno == EEXIST ? kNameTaken : MapError(errno, Side::kWriting);
}

int FlushFile(FileHandle handle) {
  if (KVZ_FAULT("fsync", EIO)) return MapError(errno, Side::kWriting);
  int result;
  do result = fdatasync(handle);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : MapError(errno, Side::kWriting);
}

int FlushFolder(const char* file) {
  char folder[kMaxHostName];
  FolderOf(file, folder);
  int fd;
  if (KVZ_FAULT("open-folder", EIO)) return MapError(errno, Side::kWriting);
  do fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  // A folder we may write in but not read cannot be opened to be flushed: nothing to do.
  if (fd < 0) return errno == EACCES ? 0 : MapError(errno, Side::kWriting);
  int result = KVZ_FAULT("fsync-folder", EIO) ? -1 : fsync(fd);
  int error = errno;
  close(fd);
  // Some file systems cannot flush a folder on its own and say so with EINVAL.
  return result == 0 || error == EINVAL ? 0 : MapError(error, Side::kWriting);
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
  do n = pread(handle, buffer, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) return MapError(errno, Side::kReading);
  *got = static_cast<size_t>(n);
  return 0;
}

int WriteBytes(FileHandle handle, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n;
    if (KVZ_FAULT("write", ENOSPC)) return MapError(errno, Side::kWriting);
    do n = write(handle, bytes, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return MapError(errno, Side::kWriting);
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
  if (rename(from, to) != 0) return MapError(errno, Side::kWriting);
  return 0;
}

void RemoveFile(const char* name) { unlink(name); }

void RegisterTemporaryFile(const char* name) {
  temporary_registered = 0;
  strncpy(temporary_name, name, sizeof temporary_name - 1);
  temporary_name[sizeof temporary_name - 1] = '\0';
  temporary_registered = 1;
}

void ForgetTemporaryFile() { temporary_registered = 0; }

void RemoveTemporaryFile() {
  if (temporary_registered == 0) return;
  temporary_registered = 0;
  unlink(temporary_name);
}

bool TemporaryName(const char* target, int attempt, char* name, size_t size) {
  int length =
      snprintf(name, size, "%s.%lu-%d.tmp", target, static_cast<unsigned long>(getpid()), attempt);
  return length >= 0 && static_cast<size_t>(length) < size;
}

}  // namespace host
