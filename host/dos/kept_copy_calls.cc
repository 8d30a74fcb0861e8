#include "host/dos/kept_copy_calls.h"

#include "host/dos/break_check.h"
#include "host/dos/dos_call.h"
#include "host/dos/left_files.h"
#include "host/error_numbers.h"
#include "host/file_steps.h"

namespace host {
namespace {

// How many clock ticks another node may keep the old list under its kept name before that
// copy counts as left over.
constexpr int kTicksBeforeStale = 20;

int Rename(const char* call, const char* from, const char* to) {
  int error = DosRename(call, from, to);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

// The renames on the disk first (a disk reset): a disk that takes writes out of order (MS-DOS
// writes a delete's FAT first) could otherwise free the kept copy's clusters while the folder
// still names it and not the new list.
int Remove(const char* name) {
  FlushFolder(name);
  int error = DosDelete("delete-old", name);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

// A rename is on the disk with the disk reset that comes before any delete.
int Nothing(const char*) { return 0; }

}  // namespace

int DosRename(const char* call, const char* from, const char* to) {
  InterruptRegisters registers;
  registers.ax = 0x5600;
  registers.dx = Near(from);
  registers.di = Near(to);
  return DosCall(call, registers);
}

int DosDelete(const char* call, const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4100;
  registers.dx = Near(name);
  return DosCall(call, registers);
}

// Only "not found" means not there: any other failure is a look that failed.
Look DosLook(const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4300;
  registers.dx = Near(name);
  int error = DosCall("attributes", registers, kDosFileNotFound);
  if (error == 0) return Look::kPresent;
  return error == kDosFileNotFound || error == kDosPathNotFound ? Look::kAbsent : Look::kUnknown;
}

void WaitATick() {
  InterruptRegisters registers;
  ClockBios(registers);
  uint16_t start = registers.dx;
  do {
    registers = InterruptRegisters();
    ClockBios(registers);
  } while (registers.dx == start);
}

KeptCopyCalls DosKeptCopyCalls() {
  return {Rename,    Nothing,           DosLook,    Remove,           PutBack,
          WaitATick, DosRemoveLeftFile, HoldsAList, kTicksBeforeStale};
}

int DosRenameOver(const char* from, const char* to) {
  HoldBreaks(true);  // a Ctrl-C now ends the run once the list is in place
  int error = ReplaceKeepingOld(Steps().kept_copy, from, to);
  HoldBreaks(false);
  return error;
}

}  // namespace host
