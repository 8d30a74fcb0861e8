// TICKS: writes the BIOS clock's count of ticks since midnight (18.2 a second) and a line end
// to standard output, for timing runs inside DOS.
#include "host/dos/dos_call.h"

int main(int, char**) {
  host::InterruptRegisters registers;
  host::ClockBios(registers);
  uint32_t ticks = static_cast<uint32_t>(registers.cx) << 16 | registers.dx;
  char text[12];
  int length = 0;
  char digits[10];
  int count = 0;
  do digits[count++] = static_cast<char>('0' + ticks % 10);
  while ((ticks /= 10) != 0);
  while (count > 0) text[length++] = digits[--count];
  text[length++] = '\r';
  text[length++] = '\n';
  return host::WriteToHandle(1, text, static_cast<uint16_t>(length)) == 0 ? 0 : 1;
}
