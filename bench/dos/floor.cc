// FLOOR FILE: reads FILE in 32 KiB blocks and looks for a Ctrl-Z in each, and nothing else:
// the least any program that finds the end of a log's text in DOS must spend.
#include <cstring>

#include "host/command_line.h"
#include "host/dos/dos_call.h"

namespace {

constexpr uint16_t kBlock = 32 * 1024;

uint8_t block[kBlock];

}  // namespace

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  if (host::CommandLineArguments(argc, argv, arguments) != 1) return 1;
  host::InterruptRegisters registers;
  registers.ax = 0x3D40;
  registers.dx = host::Near(arguments[0]);
  if (host::DosCall(nullptr, registers) != 0) return 2;
  uint16_t handle = registers.ax;
  int found = 0;
  for (;;) {
    registers = host::InterruptRegisters();
    registers.ax = 0x3F00;
    registers.bx = handle;
    registers.cx = kBlock;
    registers.dx = host::Near(block);
    if (host::DosCall(nullptr, registers) != 0) return 3;
    if (registers.ax == 0) break;
    // The same search the program makes, through the same runtime.
    found |= std::memchr(block, 26, registers.ax) != nullptr;
  }
  return found;
}
