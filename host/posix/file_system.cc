#include "host/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/error_numbers.h"
#include "host/host_calls.h"
#include "host/posix/errors.h"
#include "host/posix/names.h"
#include "host/posix/temporary_files.h"

namespace host {

// The folder that holds `file`: everything before its last slash.
bool FolderOf(const char* file, char* folder, size_t size) {
  const char* slash = strrchr(file, '/');
  size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - file) + 1;
  if (length > 1) --length;  // the slash, but for the root's
  if (length == 0) return snprintf(folder, size, ".") < static_cast<int>(size);
  if (length >= size) return false;
  memcpy(folder, file, length);
  folder[length] = '\0';
  return true;
}

namespace {

int OpenFile(const char* name, FileHandle* handle) {
  int fd;
  if (Fault("open", EACCES)) return MapOpenError(errno, name, Side::kReading);
  do fd = open(name, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return MapOpenError(errno, name, Side::kReading);
  *handle = fd;
  return 0;
}

int CreateNew(const char* name, FileHandle* handle) {
  int fd;
  if (Fault("create", EACCES)) return MapOpenError(errno, name, Side::kWriting);
  do fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? kNameTaken : MapOpenError(errno, name, Side::kWriting);
  *handle = fd;
  return 0;
}

int Read(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) {
  ssize_t n;
  if (Fault("read", EIO)) return MapError(errno, Side::kReading);
  do n = read(handle, buffer, count);
  while (n < 0 && errno == EINTR);
  if (n < 0) return MapError(errno, Side::kReading);
  *got = static_cast<size_t>(n);
  return 0;
}

int ReadAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  ssize_t n;
  if (Fault("pread", EIO)) return MapError(errno, Side::kReading);
  do n = pread(handle, buffer, count, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) return MapError(errno, Side::kReading);
  *got = static_cast<size_t>(n);
  return 0;
}

int Write(FileHandle handle, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n;
    if (Fault("write", ENOSPC)) return MapError(errno, Side::kWriting);
    do n = write(handle, bytes, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return MapError(errno, Side::kWriting);
    if (n == 0) return kDiskWriteError;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return 0;
}

int DescribeHandle(FileHandle handle, FileKind* kind, uint64_t* size) {
  struct stat info;
  if (Fault("fstat", EIO)) return MapError(errno, Side::kReading);
  if (fstat(handle, &info) != 0) return MapError(errno, Side::kReading);
  *kind = S_ISDIR(info.st_mode)   ? FileKind::kDirectory
          : S_ISREG(info.st_mode) ? FileKind::kRegular
                                  : FileKind::kStream;
  *size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
  return 0;
}

int IdentifyHandle(FileHandle handle, FileIdentity* identity) {
  struct stat info;
  if (Fault("fstat", EIO)) return MapError(errno, Side::kReading);
  if (fstat(handle, &info) != 0) return MapError(errno, Side::kReading);
  identity->volume = static_cast<uint64_t>(info.st_dev);
  identity->file = static_cast<uint64_t>(info.st_ino);
  return 0;
}

int Close(FileHandle handle) {
  // A close interrupted by a signal has still released the handle on Linux: never retry it.
  if (Fault("close", EIO)) {
    close(handle);
    return MapError(errno, Side::kWriting);
  }
  if (close(handle) != 0 && errno != EINTR) return MapError(errno, Side::kWriting);
  return 0;
}

void RemoveByName(const char* name) { unlink(name); }

int CreateUnnamedFile(const char* beside, FileHandle* handle) {
#ifdef O_TMPFILE
  char folder[kMaxHostName];
  if (!FolderOf(beside, folder, sizeof folder)) return kPathNotFound;
  int fd = -1;
  if (!Fault("create-unnamed", EACCES)) {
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

int NameUnnamedFile(FileHandle handle, const char* name) {
  // The link through /proc needs no privilege; AT_EMPTY_PATH does, but needs no /proc.
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", handle);
  if (Fault("link", EIO)) return MapError(errno, Side::kWriting);
  int result = linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
  if (result != 0 && errno == ENOENT) result = linkat(handle, "", AT_FDCWD, name, AT_EMPTY_PATH);
#endif
  if (result == 0) return 0;
  return errno == EEXIST ? kNameTaken : MapError(errno, Side::kWriting);
}

int FlushFileData(FileHandle handle, const char* beside) {
  if (Fault("fsync", EIO)) return MapError(errno, Side::kWriting);
  // FAT and exFAT write a file's directory entry before its clusters' FAT: a cut between
  // leaves an entry that names free clusters, which the next file written takes too. A flush
  // of the folder writes the FAT first, while the entry on the disk still names none.
  bool fat;
  int error = Calls().on_fat(beside, &fat);
  if (error == 0 && fat) error = FlushFolder(beside);
  if (error != 0) return error;
  int result;
  do result = fdatasync(handle);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : MapError(errno, Side::kWriting);
}

int FlushFolderOf(const char* file) {
  char folder[kMaxHostName];
  if (!FolderOf(file, folder, sizeof folder)) return kPathNotFound;
  int fd;
  if (Fault("open-folder", EIO)) return MapError(errno, Side::kWriting);
  do fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  // A folder we may write in but not read cannot be opened to be flushed: nothing to do.
  if (fd < 0) return errno == EACCES ? 0 : MapError(errno, Side::kWriting);
  int result = Fault("fsync-folder", EIO) ? -1 : fsync(fd);
  int error = errno;
  close(fd);
  // Some file systems cannot flush a folder on its own and say so with EINVAL.
  return result == 0 || error == EINVAL ? 0 : MapError(error, Side::kWriting);
}

int RenameOverFile(const char* from, const char* to) {
  if (Fault("rename", EACCES)) return MapError(errno, Side::kWriting);
  return rename(from, to) == 0 ? 0 : MapError(errno, Side::kWriting);
}

}  // namespace

HostCalls PlatformCalls() {
  return {.open_for_reading = OpenFile,
          .create_exclusive = CreateNew,
          .create_unnamed = CreateUnnamedFile,
          .name_unnamed = NameUnnamedFile,
          .read_bytes = Read,
          .read_bytes_at = ReadAt,
          .write_bytes = Write,
          .describe = DescribeHandle,
          .identify = IdentifyHandle,
          .close_file = Close,
          .flush_file = FlushFileData,
          .flush_folder = FlushFolderOf,
          .rename_over = RenameOverFile,
          .remove_file = RemoveByName,
          .on_fat = OnFat,
          .rename_to_free_name = RenameToFreeName,
          .put_on_disk = PutOnDisk,
          .presence_of = PresenceOf,
          .remove_entry_first = RemoveEntryFirst,
          .wait_tick = WaitATick,
          .enter_replace = EnterReplace,
          .leave_replace = LeaveReplace,
          .each_file_like = EachFileLike,
          .remove_left = RemoveLeftFile,
          .process_number = ProcessNumber};
}

}  // namespace host
