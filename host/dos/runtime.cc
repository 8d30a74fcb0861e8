// The little of a C library the program uses, for DOS, where there is none. Built with
// -fno-builtin, so that the compiler does not turn these loops back into calls to themselves.
#include <cstddef>
#include <cstdint>

#include "host/dos/dos_call.h"

extern "C" {

void* memcpy(void* dest, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(dest);
  const auto* from = static_cast<const uint8_t*>(source);
  while (count-- > 0) *to++ = *from++;
  return dest;
}

void* memmove(void* dest, const void* source, size_t count) {
  auto* to = static_cast<uint8_t*>(dest);
  const auto* from = static_cast<const uint8_t*>(source);
  if (to <= from) return memcpy(dest, source, count);
  while (count-- > 0) to[count] = from[count];
  return dest;
}

void* memset(void* dest, int value, size_t count) {
  auto* to = static_cast<uint8_t*>(dest);
  while (count-- > 0) *to++ = static_cast<uint8_t>(value);
  return dest;
}

// One "repne scasb" per 64 KiB: an emulator runs it far faster than a loop of compares.
void* memchr(const void* source, int value, size_t count) {
  const auto* at = static_cast<const uint8_t*>(source);
  while (count > 0) {
    uint32_t chunk = count < 0xFFFF ? count : 0xFFFF;
    count -= chunk;
    bool found;
    asm volatile("repne scasb"
                 : "+D"(at), "+c"(chunk), "=@ccz"(found)
                 : "a"(static_cast<uint8_t>(value))
                 : "memory");
    if (found) return const_cast<uint8_t*>(at - 1);
  }
  return nullptr;
}

int memcmp(const void* a, const void* b, size_t count) {
  const auto* left = static_cast<const uint8_t*>(a);
  const auto* right = static_cast<const uint8_t*>(b);
  for (; count > 0; ++left, ++right, --count) {
    if (*left != *right) return *left < *right ? -1 : 1;
  }
  return 0;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

int strcmp(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
}

char* strncpy(char* dest, const char* source, size_t count) {
  size_t i = 0;
  for (; i < count && source[i] != '\0'; ++i) dest[i] = source[i];
  for (; i < count; ++i) dest[i] = '\0';
  return dest;
}

[[noreturn]] void exit(int code) {
  host::InterruptRegisters registers;
  registers.ax = static_cast<uint16_t>(0x4C00 | (code & 0xFF));
  host::DosCall(nullptr, registers);
  for (;;) {
  }
}

// Constructors of namespace-scope objects, which the linker script gathers.
using Constructor = void (*)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];

[[noreturn]] void kvz_start_program();
}

int main(int argc, char** argv);

// Called by the start-up once the segments are set and BSS is zeroed.
void kvz_start_program() {
  for (Constructor* constructor = __init_array_start; constructor != __init_array_end;
       ++constructor)
    (*constructor)();
  exit(main(0, nullptr));
}
