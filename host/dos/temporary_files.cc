#include "host/dos/temporary_files.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/dos/names.h"

namespace host {
namespace {

char temporary_name[kMaxTemporaryName];
bool temporary_registered = false;
FileHandle temporary_handle = -1;

// Spreads every bit of `x` over the whole result, so that the few bits in which two nodes'
// seeds differ change every digit of the name.
uint32_t Mixed(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

// A number no other node is likely to draw at the same moment: the clock's ticks, which
// nodes started together share, and the timer chip's counter, which runs at 1.19 MHz.
uint32_t Seed() {
  InterruptRegisters registers;
  ClockBios(registers);
  uint8_t low;
  uint8_t high;
  asm volatile("outb %%al, $0x43" : : "a"(static_cast<uint8_t>(0)));
  asm volatile("inb $0x40, %%al" : "=a"(low));
  asm volatile("inb $0x40, %%al" : "=a"(high));
  return Mixed(static_cast<uint32_t>(registers.cx) << 16 | registers.dx) ^
         static_cast<uint32_t>(high << 8 | low);
}

}  // namespace

void NoteCreated(const char* name, FileHandle handle) {
  if (temporary_registered && std::strcmp(name, temporary_name) == 0) temporary_handle = handle;
}

void NoteClosed(FileHandle handle) {
  if (handle == temporary_handle) temporary_handle = -1;
}

void RegisterTemporaryFile(const char* name) {
  size_t length = std::strlen(name);
  if (length >= sizeof temporary_name) length = sizeof temporary_name - 1;
  std::memcpy(temporary_name, name, length);
  temporary_name[length] = '\0';
  temporary_registered = true;
}

void ForgetTemporaryFile() { temporary_registered = false; }

// Deleting a file that is still open could damage the disk on DOS: it is closed first.
void RemoveTemporaryFile() {
  if (!temporary_registered) return;
  temporary_registered = false;
  if (temporary_handle >= 0) {
    InterruptRegisters registers;
    registers.ax = 0x3E00;
    registers.bx = static_cast<uint16_t>(temporary_handle);
    DosCall(nullptr, registers);
    temporary_handle = -1;
  }
  DosDelete(nullptr, temporary_name);
}

uint32_t TemporaryDraw(int attempt) {
  static const uint32_t seed = Seed();
  return Mixed(seed + static_cast<uint32_t>(attempt) * 0x9E3779B1u);
}

}  // namespace host
