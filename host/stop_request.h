#pragma once

// A request to stop (SIGTERM, SIGINT, Ctrl-C, Ctrl-Break) for a program that runs until it
// is told to end: the signal only sets a flag and wakes the waits below.
#include <cstdint>

namespace host {

/// Makes the stop signals request a stop instead of ending the process; 0 or the program's
/// error number.
int InstallStopRequest();
/// True once a stop was requested.
bool StopRequested();
/// A handle that becomes ready when a stop is requested, for the host's waits (a file
/// descriptor on POSIX, an event handle on Windows).
intptr_t StopWakeHandle();

}  // namespace host
