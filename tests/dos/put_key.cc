// PUTKEY: puts a Ctrl-C into the keyboard buffer, as if it had been typed, for the program
// started next.
#include "host/dos/machine.h"

int main(int, char**) {
  host::InterruptRegisters registers;
  registers.ax = 0x0500;  // store a key: scan code 2Eh ("C"), character 3 (Ctrl-C)
  registers.cx = 0x2E03;
  host::KeyboardBios(registers);
  return (registers.ax & 0xFF) == 0 ? 0 : 1;
}
