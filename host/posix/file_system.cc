#include "host/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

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

// A fault planted for the power-cut tests: the list truncated and written where it lies.
int CreateInPlace(const char* target, FileHandle* handle) {
  int fd = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return MapOpenError(errno, target, Side::kWriting);
  *handle = fd;
  return 0;
}

int Rename(const char* from, const char* to) {
  if (KVZ_FAULT("rename", EACCES)) return MapError(errno, Side::kWriting);
  if (rename(from, to) != 0) return MapError(errno, Side::kWriting);
  return 0;
}

// Tells whether `file` would be on FAT or exFAT, whose Linux drivers need the careful ways
// below (the test build's plant "fat" takes every folder for one).
int OnFat(const char* file, bool* fat, const char* call = "statfs") {
  *fat = Planted("fat");
#ifdef __linux__
  constexpr long kFatMagic = 0x4d44;  // msdos and vfat
  constexpr long kExfatMagic = 0x2011BAB0;
  char folder[kMaxHostName];
  FolderOf(file, folder);
  struct statfs info;
  if (KVZ_FAULT(call, EIO) || statfs(folder, &info) != 0) {
    return MapError(errno, Side::kWriting);
  }
  *fat = *fat || info.f_type == kFatMagic || info.f_type == kExfatMagic;
#else
  (void)file;
  (void)call;
#endif
  return 0;
}

bool Exists(const char* name) {
  struct stat info;
  if (KVZ_FAULT("look", EIO)) return true;  // a failed look takes the cautious branch
  return lstat(name, &info) == 0 || errno != ENOENT;
}

// Forces a file's own directory entry to the disk: on FAT a moved file's entry is written
// with the file, and not by a flush of its folder.
int FlushMoved(const char* name) {
  int fd;
  if (KVZ_FAULT("open-moved", EIO)) return MapError(errno, Side::kWriting);
  do fd = open(name, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return MapError(errno, Side::kWriting);
  int result = KVZ_FAULT("fsync-moved", EIO) ? -1 : fsync(fd);
  int error = errno;
  close(fd);
  return result == 0 ? 0 : MapError(error, Side::kWriting);
}

// A rename to a name that is free, with the moved file and the folder forced after it.
int Move(const char* from, const char* to) {
  int error = Rename(from, to);
  if (error == 0) error = FlushMoved(to);
  if (error == 0) error = FlushFolder(to);
  return error;
}

// Deletes the kept copy's entry before its clusters: the open handle holds them until the
// entry is on the disk, so that no cut leaves an entry naming free clusters.
int DeleteKept(const char* kept) {
  int fd = open(kept, O_RDONLY | O_CLOEXEC);
  int error = 0;
  if (KVZ_FAULT("unlink", EACCES) || unlink(kept) != 0) {
    error = errno == ENOENT ? 0 : MapError(errno, Side::kWriting);
  }
  if (error == 0) error = FlushFolder(kept);
  if (fd >= 0) close(fd);
  if (error == 0) error = FlushFolder(kept);
  return error;
}

// A kept copy that a stopped run left: deleted beside a list, else put back where the board
// looks.
int SettleKept(const char* target, const char* kept) {
  if (!Exists(kept)) return 0;
  if (Exists(target) || Planted("delete-lone-old")) return DeleteKept(kept);
  return Move(kept, target);
}

// Holds off every signal while the list is between its two names, and orders our own runs
// on one folder; a lock that cannot be had only loses that order.
class ReplaceGuard {
 public:
  explicit ReplaceGuard(const char* file) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &signals_);
    char folder[kMaxHostName];
    FolderOf(file, folder);
    folder_ = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0 && !KVZ_FAULT("lock", ENOLCK)) flock(folder_, LOCK_EX);
  }
  ~ReplaceGuard() {
    if (folder_ >= 0) close(folder_);
    sigprocmask(SIG_SETMASK, &signals_, nullptr);
  }

 private:
  sigset_t signals_;
  int folder_;
};

// The DOS way, for file systems whose rename over a file is unsafe: the old list steps aside
// under its kept name, the new one takes the free name, and the kept copy goes; each step is
// on the disk before the next. A kept copy that a stopped run left is settled first: deleted
// beside a list, else put back where the board looks.
int ReplaceKeepingOld(const char* from, const char* to) {
  char kept[kMaxHostName];
  if (!KeptName(to, kept, sizeof kept)) return kPathNotFound;
  ReplaceGuard guard(to);
  int error = SettleKept(to, kept);
  if (error != 0) return error;
  bool stepped_aside = Exists(to);
  if (stepped_aside && (error = Move(to, kept)) != 0) {
    if (!Exists(to)) Rename(kept, to);
    return error;
  }
  if ((error = Move(from, to)) != 0) {
    if (stepped_aside && !Exists(to)) Rename(kept, to);
    return error;
  }
  return stepped_aside ? DeleteKept(kept) : 0;
}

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
  if (Planted("in-place")) return CreateInPlace(beside, handle);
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
  if (Planted("in-place")) return 0;
  int result = linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
  if (result != 0 && errno == ENOENT) result = linkat(handle, "", AT_FDCWD, name, AT_EMPTY_PATH);
#endif
  if (result == 0) return 0;
  return errno == EEXIST ? kNameTaken : MapError(errno, Side::kWriting);
}

int FlushFile(FileHandle handle, const char* beside) {
  if (KVZ_FAULT("fsync", EIO)) return MapError(errno, Side::kWriting);
  if (Planted("skip-file-flush")) return 0;
  // FAT and exFAT write a file's directory entry before its clusters' FAT: a cut between
  // leaves an entry that names free clusters, which the next file written takes too. A flush
  // of the folder writes the FAT first, while the entry on the disk still names none.
  bool fat;
  int error = OnFat(beside, &fat);
  if (error == 0 && fat) error = FlushFolder(beside);
  if (error != 0) return error;
  int result;
  do result = fdatasync(handle);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : MapError(errno, Side::kWriting);
}

int FlushFolder(const char* file) {
  if (Planted("skip-folder-flush")) return 0;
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

// Linux's FAT and exFAT write a moved file's directory entry only with the file itself, and
// free the clusters of the file it replaced before that: a rename over the old list can
// leave its entry naming free clusters, and lose both lists.
int RenameOver(const char* from, const char* to) {
  if (Planted("in-place")) return 0;
  bool fat;
  int error = OnFat(to, &fat);
  if (error != 0) return error;
  return fat ? ReplaceKeepingOld(from, to) : Rename(from, to);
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

namespace {

// True for "TARGET.PID-N.tmp", the names TemporaryName gives beside `target`.
bool IsTemporaryNameOf(const char* name, const char* target) {
  size_t length = strlen(target);
  if (strncmp(name, target, length) != 0 || name[length] != '.') return false;
  const char* at = name + length + 1;
  const char* digits = at;
  while (*at >= '0' && *at <= '9') ++at;
  if (at == digits || *at++ != '-') return false;
  digits = at;
  while (*at >= '0' && *at <= '9') ++at;
  return at != digits && strcmp(at, ".tmp") == 0;
}

}  // namespace

namespace {

void RemoveLeftTemporaryFiles(const char* target) {
  char folder[kMaxHostName];
  FolderOf(target, folder);
  const char* slash = strrchr(target, '/');
  const char* base = slash == nullptr ? target : slash + 1;
  DIR* dir = KVZ_FAULT("opendir-left", EACCES) ? nullptr : opendir(folder);
  if (dir == nullptr) return;
  time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    struct stat info;
    if (!IsTemporaryNameOf(entry->d_name, base) ||
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || now - info.st_mtime < kLeftTemporaryMinutes * 60) {
      continue;
    }
    if (!KVZ_FAULT("unlink-left", EACCES)) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

// On FAT the kept copy is settled here, before this run's list takes any clusters.
int SettleLeftFiles(const char* target, uint8_t*, size_t) {
  RemoveLeftTemporaryFiles(target);
  // A folder that cannot be looked at is the create's to report, in its own words.
  bool fat;
  if (OnFat(target, &fat, "statfs-left") != 0 || !fat) return 0;
  char kept[kMaxHostName];
  if (!KeptName(target, kept, sizeof kept)) return kPathNotFound;
  ReplaceGuard guard(target);
  return SettleKept(target, kept);
}

bool TemporaryName(const char* target, int attempt, char* name, size_t size) {
  int length =
      snprintf(name, size, "%s.%lu-%d.tmp", target, static_cast<unsigned long>(getpid()), attempt);
  return length >= 0 && static_cast<size_t>(length) < size;
}

}  // namespace host
