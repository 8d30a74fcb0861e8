/*
 * Fills a register block for each DOS call on a name and sends it through DosCall, whose result is
 * returned or sorted into a Presence; the tick wait polls the BIOS clock instead.
 */
#include "host/dos/name_calls.h"

#include "host/dos/dos_call.h"

namespace host {

int DosRename(const char* call, const char* from, const char* to) {
  InterruptRegisters registers;
  registers.ax = 0x5600;
  registers.dx = Near(from);
  // DOS takes the old name at DS:DX and the new one at ES:DI.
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
Presence DosPresenceOf(const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4300;
  registers.dx = Near(name);
  int error = DosCall("attributes", registers, kDosFileNotFound);
  if (error == 0) return Presence::kPresent;
  return error == kDosFileNotFound || error == kDosPathNotFound ? Presence::kAbsent
                                                                : Presence::kUnknown;
}

void WaitATick() {
  InterruptRegisters registers;
  ClockBios(registers);
  uint16_t start = registers.dx;
  do {
    // Each poll starts from a fresh block, as the last one holds the interrupt's results.
    registers = InterruptRegisters();
    ClockBios(registers);
  } while (registers.dx == start);
}

}  // namespace host
