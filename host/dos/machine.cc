/*
 * Hands blocks of registers to the assembly routines for the BIOS and DOS interrupts, and copies
 * bytes between far memory and the data segment. Each interrupt wrapper passes the caller's block
 * through WithSegments, which completes it in place, then gives its address to the routine for
 * that interrupt and returns the routine's 16-bit result unchanged. FarRead and FarWrite share one
 * copy routine and differ only in which side is the data segment.
 */
#include "host/dos/machine.h"

extern "C" {
uint16_t kvz_interrupt10(host::InterruptRegisters* registers);
uint16_t kvz_interrupt16(host::InterruptRegisters* registers);
uint16_t kvz_interrupt1a(host::InterruptRegisters* registers);
uint16_t kvz_interrupt25(host::InterruptRegisters* registers);
uint16_t kvz_interrupt26(host::InterruptRegisters* registers);
uint16_t kvz_interrupt13(host::InterruptRegisters* registers);
uint16_t kvz_interrupt15(host::InterruptRegisters* registers);
uint16_t kvz_interrupt2f(host::InterruptRegisters* registers);
void kvz_far_copy(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment,
                  uint16_t to_offset, uint16_t count);
// Set by the start-up from the segment DOS started the program in.
uint16_t kvz_psp_segment;
}

namespace host {
namespace {

// Every interrupt sees the program's own segments unless the caller named others.
InterruptRegisters& WithSegments(InterruptRegisters& registers) {
  // Zero counts as "not named", so a caller cannot ask for segment 0 itself in DS or ES. The fill
  // lands in the caller's own block, not in a copy.
  if (registers.ds == 0) registers.ds = DataSegment();
  if (registers.es == 0) registers.es = DataSegment();
  return registers;
}

}  // namespace

uint16_t DataSegment() {
  uint16_t segment;
  // Reads DS as it stands, so the answer holds only while DS is the program's own segment.
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

uint16_t VideoBios(InterruptRegisters& registers) {
  return kvz_interrupt10(&WithSegments(registers));
}
uint16_t KeyboardBios(InterruptRegisters& registers) {
  return kvz_interrupt16(&WithSegments(registers));
}
uint16_t ClockBios(InterruptRegisters& registers) {
  return kvz_interrupt1a(&WithSegments(registers));
}

uint16_t SystemBios(InterruptRegisters& registers) {
  return kvz_interrupt15(&WithSegments(registers));
}
uint16_t Multiplex(InterruptRegisters& registers) {
  return kvz_interrupt2f(&WithSegments(registers));
}

uint16_t DiskBios(InterruptRegisters& registers) {
  return kvz_interrupt13(&WithSegments(registers));
}
uint16_t AbsoluteDisk(bool write, InterruptRegisters& registers) {
  return write ? kvz_interrupt26(&WithSegments(registers))
               : kvz_interrupt25(&WithSegments(registers));
}

void FarRead(uint16_t segment, uint16_t offset, void* dest, uint16_t count) {
  // Near keeps only the low 16 bits of the pointer, so `dest` must lie in the data segment.
  kvz_far_copy(segment, offset, DataSegment(), Near(dest), count);
}
void FarWrite(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
  kvz_far_copy(DataSegment(), Near(source), segment, offset, count);
}

uint16_t PspSegment() { return kvz_psp_segment; }

}  // namespace host
