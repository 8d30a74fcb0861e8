#include "host/dos/dos_call.h"

#include "host/dos/break_check.h"
#include "host/error_numbers.h"
#include "host/fault_hook.h"

extern "C" uint16_t kvz_interrupt21(host::InterruptRegisters* registers);

namespace host {
namespace {

constexpr int kDosFailOnCriticalError = 0x53;
constexpr int kDosInvalidDrive = 0x0F;
constexpr int kDosWriteProtected = 0x13;
constexpr int kDosSharingViolation = 0x20;
constexpr int kDosLockViolation = 0x21;
constexpr int kDosDiskFull = 0x27;
// The calls after which DOS's buffers for a file, or all of them, are on the disk.
constexpr uint8_t kDosCommit = 0x68;
constexpr uint8_t kDosClose = 0x3E;
constexpr uint8_t kDosDiskReset = 0x0D;

int Interrupt21(InterruptRegisters& registers) {
  if (registers.ds == 0) registers.ds = DataSegment();
  if (registers.es == 0) registers.es = DataSegment();
  return (kvz_interrupt21(&registers) & kCarryFlag) != 0 ? registers.ax : 0;
}

// The error behind a "fail" (59h); the wrapper keeps the registers 59h destroys.
int ExtendedError() {
  InterruptRegisters registers;
  registers.ax = 0x5900;
  Interrupt21(registers);
  return registers.ax;
}

}  // namespace

int DosCall(const char* call, InterruptRegisters& registers, int realistic) {
  if (call != nullptr) {
    CheckBreak();
    if (Fault(call)) return FaultError(realistic);
  }
  uint8_t function = static_cast<uint8_t>(registers.ax >> 8);
  int error = Interrupt21(registers);
  if (function == kDosCommit || function == kDosClose || function == kDosDiskReset) MarkFlushed();
  return error == kDosFailOnCriticalError ? ExtendedError() : error;
}

int WriteToHandle(uint16_t handle, const void* bytes, uint16_t count) {
  if (count == 0) return 0;  // a write of 0 bytes would truncate a file there
  InterruptRegisters registers;
  registers.ax = 0x4000;
  registers.bx = handle;
  registers.cx = count;
  registers.dx = Near(bytes);
  int error = DosCall(nullptr, registers);
  return error != 0 ? error : registers.ax < count ? kDosWriteFault : 0;
}

int MapError(int dos_error, Side side) {
  switch (dos_error) {
    case kFileNotFound:
    case kPathNotFound:
    case kTooManyOpenFiles:
    case kAccessDenied:
      return dos_error;  // DOS's own numbers are the program's
    case kDosInvalidDrive:
      return kPathNotFound;
    case kDosWriteProtected:
    case kDosSharingViolation:
    case kDosLockViolation:
    case kDosFileExists:
      return kAccessDenied;
    case kDosDiskFull:
      return kDiskWriteError;
    default:
      return side == Side::kReading ? kDiskReadError : kDiskWriteError;
  }
}

}  // namespace host
