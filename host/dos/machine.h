#pragma once

#include <cstddef>
#include <cstdint>

// What the DOS layer reaches below C++: software interrupts, far memory and the PSP. The
// machine code is in startup.S; every DOS call goes through DosCall in dos_call.h.
namespace host {

/// The registers an interrupt takes and gives back; DS and ES are the data segment unless a
/// call needs others.
struct InterruptRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
};

/// The carry and zero bits of the flags an interrupt returns.
constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

/// The segment the program's data, stack and BSS share.
uint16_t DataSegment();
/// The offset of a near pointer within the data segment.
inline uint16_t Near(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

/// The video BIOS (int 10h); returns the flags.
uint16_t VideoBios(InterruptRegisters& registers);
/// The keyboard BIOS (int 16h); returns the flags.
uint16_t KeyboardBios(InterruptRegisters& registers);
/// The clock BIOS (int 1Ah); returns the flags.
uint16_t ClockBios(InterruptRegisters& registers);

/// The system BIOS (int 15h), where DESQview answers too; returns the flags.
uint16_t SystemBios(InterruptRegisters& registers);
/// The multiplex interrupt (int 2Fh), where Windows answers; returns the flags.
uint16_t Multiplex(InterruptRegisters& registers);
/// The disk BIOS (int 13h); returns the flags.
uint16_t DiskBios(InterruptRegisters& registers);
/// DOS's absolute disk read (int 25h), or with `write` its write (int 26h); returns the flags.
uint16_t AbsoluteDisk(bool write, InterruptRegisters& registers);

/// Copies `count` bytes from `segment`:`offset` into the data segment.
void FarRead(uint16_t segment, uint16_t offset, void* dest, uint16_t count);
/// Copies `count` bytes from the data segment to `segment`:`offset`.
void FarWrite(uint16_t segment, uint16_t offset, const void* source, uint16_t count);

/// The segment of the program's PSP, where DOS keeps the command tail and the environment.
uint16_t PspSegment();

}  // namespace host
