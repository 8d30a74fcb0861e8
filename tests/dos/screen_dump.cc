// SCRDUMP FILE: copies the text screen (80 x 25 cells of character and colour at B800:0000)
// into FILE, so that a test on the host can read what DOS showed.
#include "host/command_line.h"
#include "host/dos/dos_call.h"

namespace {

constexpr uint16_t kScreenSegment = 0xB800;
constexpr uint16_t kScreenBytes = 80 * 25 * 2;

uint8_t screen[kScreenBytes];

}  // namespace

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  if (host::CommandLineArguments(argc, argv, arguments) != 1) return 1;
  host::FarRead(kScreenSegment, 0, screen, kScreenBytes);
  host::InterruptRegisters registers;
  registers.ax = 0x3C00;
  registers.dx = host::Near(arguments[0]);
  if (host::DosCall(nullptr, registers) != 0) return 2;
  uint16_t handle = registers.ax;
  registers = host::InterruptRegisters();
  registers.ax = 0x4000;
  registers.bx = handle;
  registers.cx = kScreenBytes;
  registers.dx = host::Near(screen);
  if (host::DosCall(nullptr, registers) != 0 || registers.ax != kScreenBytes) return 3;
  registers = host::InterruptRegisters();
  registers.ax = 0x3E00;
  registers.bx = handle;
  return host::DosCall(nullptr, registers) == 0 ? 0 : 4;
}
