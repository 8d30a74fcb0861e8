// SCRDUMP FILE: copies the text screen (80 x 25 cells of character and colour at B800:0000)
// into FILE, so that a test on the host can read what DOS showed.
// SCRDUMP /PAINT B: blanks the screen in background colour B (0 to 7) and homes the cursor.
#include "host/command_line.h"
#include "host/dos/dos_call.h"

namespace {

constexpr uint16_t kScreenSegment = 0xB800;
constexpr uint16_t kScreenBytes = 80 * 25 * 2;

uint8_t screen[kScreenBytes];

int Paint(char background) {
  for (uint16_t i = 0; i < kScreenBytes; i += 2) {
    screen[i] = ' ';
    screen[i + 1] = static_cast<uint8_t>((background - '0') << 4 | 0x07);
  }
  host::FarWrite(kScreenSegment, 0, screen, kScreenBytes);
  host::InterruptRegisters registers;
  registers.ax = 0x0200;  // the cursor to row 0, column 0 of page 0
  host::VideoBios(registers);
  return 0;
}

int Save(const char* file) {
  host::FarRead(kScreenSegment, 0, screen, kScreenBytes);
  host::InterruptRegisters registers;
  registers.ax = 0x3C00;
  registers.dx = host::Near(file);
  if (host::DosCall(nullptr, registers) != 0) return 2;
  uint16_t handle = registers.ax;
  if (host::WriteToHandle(handle, screen, kScreenBytes) != 0) return 3;
  registers = host::InterruptRegisters();
  registers.ax = 0x3E00;
  registers.bx = handle;
  return host::DosCall(nullptr, registers) == 0 ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  int count = host::CommandLineArguments(argc, argv, arguments);
  if (count == 2 && arguments[0][0] == '/' && arguments[1][0] >= '0' && arguments[1][0] <= '7')
    return Paint(arguments[1][0]);
  return count == 1 ? Save(arguments[0]) : 1;
}
