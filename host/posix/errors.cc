/*
 * Maps errno values to error numbers with one switch, in which the side decides only for values
 * not listed. MapOpenError looks at the folder to settle what ENOENT means and leaves the rest to
 * MapError. LimitAdvice goes from number to text, for limits that MapError itself never returns.
 */
#include "host/posix/errors.h"

#include <errno.h>
#include <sys/stat.h>

#include "host/error_numbers.h"
#include "host/file_system.h"

// How errno values become the program's error numbers, for every POSIX host file.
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
      // EIO, for one, ends here: a read error when reading, a write error when writing.
      return side == Side::kReading ? kDiskReadError : kDiskWriteError;
  }
}

int MapOpenError(int error, const char* name, Side side) {
  // ENOENT alone does not tell which part is missing: for "/a/b.txt" the answer is kPathNotFound
  // if "/a" is not a folder, and kFileNotFound if it is.
  if (error != ENOENT) return MapError(error, side);
  char folder[kMaxHostName];
  if (!FolderOf(name, folder, sizeof folder)) return kPathNotFound;
  struct stat info;
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

const char* LimitAdvice(int error) {
  switch (error) {
    case kWatchLimitReached:
      return "the host's limit of watched folders is reached (fs.inotify.max_user_watches); "
             "raise it with \"sysctl fs.inotify.max_user_watches=524288\", and in "
             "/etc/sysctl.d/ to keep it";
    case kNoticeLimitReached:
      return "the limit of inotify instances is reached (fs.inotify.max_user_instances); raise "
             "it with \"sysctl fs.inotify.max_user_instances=1024\"";
    case kProcessLimitReached:
      return "the limit of processes is reached (EAGAIN): raise the service's TasksMax= or the "
             "user's \"ulimit -u\", or see \"sysctl kernel.threads-max\"";
    default:
      // Null for every other number, so a caller has to test before printing.
      return nullptr;
  }
}

}  // namespace host
