#include "host/windows/errors.h"

#include "host/error_numbers.h"
#include "host/fault_hook.h"

// How Windows error codes become the program's error numbers, for every Windows host file.
namespace host {

int MapError(DWORD error, Side side) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return kAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskWriteError;
    default:
      return side == Side::kReading ? kDiskReadError : kDiskWriteError;
  }
}

bool Fault(const char* call, DWORD realistic) {
  if (!FaultHere(call)) return false;
  SetLastError(static_cast<DWORD>(FaultError(static_cast<int>(realistic))));
  return true;
}

// Windows has no limit that its calls here report apart from other errors.
const char* LimitAdvice(int) { return nullptr; }

}  // namespace host
