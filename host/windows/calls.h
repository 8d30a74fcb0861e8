#pragma once

#include <windows.h>

// What the Windows host layer's files share: how Windows error codes become the program's
// error numbers.
namespace host {

/// Which side of the disk a failed call was on, for errors without a number of their own.
enum class Side { kReading, kWriting };

/// The program's error number for a Windows error code.
int MapError(DWORD error, Side side);

}  // namespace host
