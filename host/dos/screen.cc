#include "host/screen.h"

#include "host/dos/break_check.h"
#include "host/dos/dos_call.h"

// The screen through the video BIOS: colours show on any DOS screen without an ANSI driver,
// and what the program writes stays off standard output, whatever it is redirected to.
namespace host {
namespace {

constexpr uint8_t kBackgroundBits = 0xF0;
constexpr uint8_t kNormalAttribute = 0x07;

uint8_t page = 0;
uint8_t background = 0;
uint8_t attribute = kNormalAttribute;

void Teletype(uint8_t byte) {
  InterruptRegisters registers;
  registers.ax = static_cast<uint16_t>(0x0E00 | byte);
  registers.bx = page;
  VideoBios(registers);
}

// Puts the byte with the colour at the cursor, then lets the teletype call move the cursor
// on (wrapping and scrolling as DOS does) without touching the colour it found.
void PutColoured(uint8_t byte) {
  InterruptRegisters registers;
  registers.ax = static_cast<uint16_t>(0x0900 | byte);
  registers.bx = static_cast<uint16_t>(page << 8 | attribute);
  registers.cx = 1;
  VideoBios(registers);
  Teletype(byte);
}

void WriteStandardOutput(const uint8_t* bytes, size_t count) {
  WriteToHandle(1, bytes, static_cast<uint16_t>(count));
}

}  // namespace

void ScreenOpen() {
  InterruptRegisters registers;
  registers.ax = 0x0F00;  // the video mode and the page shown
  VideoBios(registers);
  page = static_cast<uint8_t>(registers.bx >> 8);
  registers = InterruptRegisters();
  registers.ax = 0x0800;  // the character and colour at the cursor
  registers.bx = static_cast<uint16_t>(page << 8);
  VideoBios(registers);
  background = static_cast<uint8_t>((registers.ax >> 8) & kBackgroundBits);
  attribute = static_cast<uint8_t>(background | (kNormalAttribute & ~kBackgroundBits));
}

bool ScreenIsTerminal() { return true; }

void ScreenSetForeground(int pc_colour) {
  attribute = static_cast<uint8_t>(background | (pc_colour & 0x0F));
}

void ScreenWrite(const uint8_t* bytes, size_t count) {
  CheckBreak();
  for (size_t i = 0; i < count; ++i) PutColoured(bytes[i]);
}

void ScreenNewLine() {
  Teletype('\r');
  Teletype('\n');
}

// The last look for a Ctrl-C: one typed during the run's last steps still ends it the Ctrl-C
// way.
void ScreenClose() {
  CheckBreak();
  ScreenCloseFromSignal();
}

void ScreenCloseFromSignal() { attribute = static_cast<uint8_t>(background | kNormalAttribute); }

bool StandardOutputShowsColour() { return false; }

// DOS shows a lone LF as a step down without a return: it gets the CR a DOS text needs.
void StandardOutputWrite(const uint8_t* bytes, size_t count) {
  static const uint8_t kCarriageReturn = '\r';
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] != '\n' || (i > 0 && bytes[i - 1] == '\r')) continue;
    WriteStandardOutput(bytes + start, i - start);
    WriteStandardOutput(&kCarriageReturn, 1);
    start = i;
  }
  WriteStandardOutput(bytes + start, count - start);
}

}  // namespace host
