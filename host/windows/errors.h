#pragma once

#include <windows.h>

// What the Windows host layer's files share: how Windows error codes become the program's
// error numbers, and the test build's hook in front of every call.
namespace host {

/// Which side of the disk a failed call was on, for errors without a number of their own.
enum class Side { kReading, kWriting };

/// The program's error number for a Windows error code.
int MapError(DWORD error, Side side);
/// True, with the last error set to a realistic one, when the test build's fault hook makes
/// `call` fail here.
bool Fault(const char* call, DWORD realistic);

}  // namespace host
