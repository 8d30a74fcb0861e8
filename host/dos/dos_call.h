#pragma once

#include "host/dos/machine.h"
#include "host/fault_hook.h"

// The one way the DOS layer calls DOS, and how DOS's error codes become the program's.
namespace host {

/// Which side of the disk a failed call was on, for errors without a number of their own.
enum class Side { kReading, kWriting };

/// DOS error codes the layer tells apart.
constexpr int kDosInvalidFunction = 0x01;
constexpr int kDosFileNotFound = 0x02;
constexpr int kDosPathNotFound = 0x03;
constexpr int kDosAccessDenied = 0x05;
constexpr int kDosWriteFault = 0x1D;
constexpr int kDosReadFault = 0x1E;
constexpr int kDosFileExists = 0x50;

/// What the critical-error handler answers DOS: fail the call, so that it returns its error.
constexpr int kCriticalErrorFails = 3;

/// True when the test build's fault hook makes `call` fail here: for the calls that are no
/// int 21h call (the sectors), which DosCall hooks itself.
inline bool Fault(const char* call) { return FaultHere(call); }

/// Calls DOS (int 21h) with `registers`: 0, or DOS's error code. When the critical-error
/// handler answered "fail", the code is the extended error behind it. A `call` name makes
/// it a file call: the test build's fault hook may make it fail with `realistic`.
int DosCall(const char* call, InterruptRegisters& registers, int realistic = kDosAccessDenied);

/// Writes `count` bytes to a handle that is no file of the program's (standard output, a
/// tool's file): no fault hook, no look for Ctrl-C, nothing for 0 bytes. 0 or DOS's error,
/// kDosWriteFault when fewer bytes were stored.
int WriteToHandle(uint16_t handle, const void* bytes, uint16_t count);

/// The program's error number for a DOS error code.
int MapError(int dos_error, Side side);

}  // namespace host
