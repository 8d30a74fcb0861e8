#pragma once

#include <errno.h>
#include <stddef.h>

#include "host/fault_hook.h"

// What the POSIX host layer's files share: how errno values become the program's error
// numbers, the folder of a name, and the test build's hook in front of every call.
namespace host {

/// Which side of the disk a failed call was on, for errors without a number of their own.
enum class Side { kReading, kWriting };

/// The program's error number for a host error.
int MapError(int error, Side side);
/// The same for an open: a missing file in a missing folder is "path not found".
int MapOpenError(int error, const char* name, Side side);
/// Writes the folder that holds `file` (".", when the name has none); false when it does not
/// fit.
bool FolderOf(const char* file, char* folder, size_t size);

/// True, with errno set to a realistic error, when the test build's fault hook makes `call`
/// fail here.
inline bool Fault(const char* call, int realistic_errno) {
  if (!FaultHere(call)) return false;
  errno = FaultError(realistic_errno);
  return true;
}

}  // namespace host
