#include "host/posix/names.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include "host/error_numbers.h"
#include "host/posix/errors.h"

namespace host {

// A failed look is neither answer: the kept-copy steps take it as one where that is safe.
Presence PresenceOf(const char* name) {
  struct stat info;
  if (Fault("look", EIO)) return Presence::kUnknown;
  if (lstat(name, &info) == 0) return Presence::kPresent;
  return errno == ENOENT || errno == ENOTDIR ? Presence::kAbsent : Presence::kUnknown;
}

// Forces a file's own directory entry to the disk, then its folder: on FAT a moved file's
// entry is written with the file, and not by a flush of its folder.
int PutOnDisk(const char* name) {
  int fd;
  if (Fault("open-moved", EIO)) return MapError(errno, Side::kWriting);
  do fd = open(name, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return MapError(errno, Side::kWriting);
  int result = Fault("fsync-moved", EIO) ? -1 : fsync(fd);
  int error = errno;
  close(fd);
  return result == 0 ? FlushFolder(name) : MapError(error, Side::kWriting);
}

// Deletes the kept copy's entry before its clusters: the open handle holds them until the
// entry is on the disk, so that no cut leaves an entry naming free clusters. The renames
// before are on the disk already: the replace flushes the folder first.
int RemoveEntryFirst(const char* kept) {
  int fd = open(kept, O_RDONLY | O_CLOEXEC);
  int error = 0;
  if (Fault("unlink", EACCES) || unlink(kept) != 0) {
    error = errno == ENOENT ? 0 : MapError(errno, Side::kWriting);
  }
  if (error == 0) error = FlushFolder(kept);
  if (fd >= 0) close(fd);
  if (error == 0) error = FlushFolder(kept);
  return error;
}

// Never over a file that is there, where the kernel can refuse that. Each step is "rename"
// for the fault hook, as the one-step rename is.
int RenameToFreeName(const char* from, const char* to, RenameStep) {
  if (Fault("rename", EACCES)) return MapError(errno, Side::kWriting);
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return MapError(errno, Side::kWriting);
#endif
  return rename(from, to) == 0 ? 0 : MapError(errno, Side::kWriting);
}

// A tick of DOS's clock: the DOS build's nodes under DOSBox share a folder with this one,
// outside its lock, and one may hold the kept name for a moment between its renames.
void WaitATick() {
  struct timespec tick = {0, 55 * 1000 * 1000};
  while (nanosleep(&tick, &tick) != 0 && errno == EINTR) {
  }
}

namespace {

// What the guard holds while the list is between its two names.
sigset_t signals_before;
int locked_folder = -1;

}  // namespace

// Holds off every signal while the list is between its two names, and orders our own runs
// on one folder; a lock that cannot be had only loses that order.
void EnterReplace(const char* file) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &signals_before);
  char folder[kMaxHostName];
  locked_folder =
      FolderOf(file, folder, sizeof folder) ? open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (locked_folder >= 0 && !Fault("lock", ENOLCK)) flock(locked_folder, LOCK_EX);
}

void LeaveReplace() {
  if (locked_folder >= 0) close(locked_folder);
  locked_folder = -1;
  sigprocmask(SIG_SETMASK, &signals_before, nullptr);
}

int OnFat(const char* file, bool* fat) {
  *fat = false;
#ifdef __linux__
  constexpr long kFatMagic = 0x4d44;  // msdos and vfat
  constexpr long kExfatMagic = 0x2011BAB0;
  char folder[kMaxHostName];
  if (!FolderOf(file, folder, sizeof folder)) return kPathNotFound;
  struct statfs info;
  if (Fault("statfs", EIO) || statfs(folder, &info) != 0) {
    return MapError(errno, Side::kWriting);
  }
  *fat = info.f_type == kFatMagic || info.f_type == kExfatMagic;
#else
  (void)file;
#endif
  return 0;
}

}  // namespace host
