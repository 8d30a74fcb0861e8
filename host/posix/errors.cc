#include <errno.h>
#include <sys/stat.h>

#include "host/error_numbers.h"
#include "host/file_system.h"
#include "host/posix/calls.h"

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
      return side == Side::kReading ? kDiskReadError : kDiskWriteError;
  }
}

int MapOpenError(int error, const char* name, Side side) {
  if (error != ENOENT) return MapError(error, side);
  char folder[kMaxHostName];
  if (!FolderOf(name, folder, sizeof folder)) return kPathNotFound;
  struct stat info;
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

}  // namespace host
