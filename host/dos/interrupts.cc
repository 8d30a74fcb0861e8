#include "host/interrupts.h"

#include <cstdlib>

#include "host/dos/break_check.h"
#include "host/dos/dos_call.h"
#include "host/file_system.h"
#include "host/host_calls.h"
#include "host/screen.h"

extern "C" {
void kvz_on_ctrl_c();
void kvz_on_critical_error();
int kvz_take_break();
void kvz_answer_critical_errors(int answer);
uint16_t kvz_code_segment();
}

namespace host {
namespace {

// The BIOS sets bit 7 of this byte when Ctrl-Break is pressed, and never clears it.
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kBreakFlagOffset = 0x71;
constexpr uint8_t kBreakPressed = 0x80;
constexpr uint8_t kCtrlC = 3;

bool held = false;
bool pending = false;
bool ending = false;

void SetVector(uint8_t number, void (*handler)()) {
  InterruptRegisters registers;
  registers.ax = static_cast<uint16_t>(0x2500 | number);
  registers.ds = kvz_code_segment();
  registers.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler));
  DosCall(nullptr, registers);  // cannot fail: no call for the fault hook
}

// Takes a Ctrl-C waiting in the keyboard buffer; other keys stay for the board.
bool TakeCtrlCKey() {
  InterruptRegisters registers;
  registers.ax = 0x0100;
  if ((KeyboardBios(registers) & kZeroFlag) != 0 || (registers.ax & 0xFF) != kCtrlC) return false;
  registers = InterruptRegisters();
  KeyboardBios(registers);
  return true;
}

bool TakeBreakKey() {
  uint8_t flags;
  FarRead(kBiosDataSegment, kBreakFlagOffset, &flags, 1);
  if ((flags & kBreakPressed) == 0) return false;
  flags = static_cast<uint8_t>(flags & ~kBreakPressed);
  FarWrite(kBiosDataSegment, kBreakFlagOffset, &flags, 1);
  return true;
}

[[noreturn]] void EndByBreak() {
  ending = true;
  static const uint8_t kCaret[] = {'^', 'C'};
  ScreenWrite(kCaret, sizeof kCaret);
  ScreenNewLine();
  ScreenCloseFromSignal();
  RemoveTemporaryFile();
  std::exit(kInterruptedExitCode);
}

}  // namespace

void InstallInterruptHandlers() {
  // DOS puts both vectors back from the PSP when the program ends.
  SetVector(0x23, kvz_on_ctrl_c);
  SetVector(0x24, kvz_on_critical_error);
  kvz_answer_critical_errors(Calls().critical_error_answer);
  TakeBreakKey();  // a Ctrl-Break from before this run is not ours
}

void CheckBreak() {
  if (ending) return;
  bool seen = kvz_take_break() != 0;
  seen = TakeCtrlCKey() || seen;
  seen = TakeBreakKey() || seen;
  pending = pending || seen;
  if (pending && !held) EndByBreak();
}

void TypeCtrlC() {
  InterruptRegisters registers;
  registers.ax = 0x0500;  // store a key: scan code 2Eh ("C"), character 3 (Ctrl-C)
  registers.cx = 0x2E00 | kCtrlC;
  KeyboardBios(registers);
}

void HoldBreaks(bool hold) {
  held = hold;
  CheckBreak();
}

}  // namespace host
