#include "host/environment.h"

#include <cstring>

#include "host/dos/machine.h"

// The environment block: its segment is at offset 2Ch of the PSP, and it holds NAME=value
// strings, each ended by a NUL, the last followed by a second NUL.
namespace host {
namespace {

constexpr uint16_t kEnvironmentSegmentOffset = 0x2C;
constexpr uint16_t kMaxBlock = 32 * 1024;  // DOS keeps it below 32 KiB
// As on Windows, the value lasts until the next lookup.
char value[256];

uint8_t ByteAt(uint16_t segment, uint16_t offset) {
  uint8_t byte;
  FarRead(segment, offset, &byte, 1);
  return byte;
}

// True when the string at `offset` begins with `name` and "=".
bool NameMatches(uint16_t segment, uint16_t offset, const char* name) {
  for (; *name != '\0'; ++name, ++offset) {
    if (ByteAt(segment, offset) != static_cast<uint8_t>(*name)) return false;
  }
  return ByteAt(segment, offset) == '=';
}

}  // namespace

const char* LookUpEnvironment(const char* name) {
  uint16_t segment;
  FarRead(PspSegment(), kEnvironmentSegmentOffset, &segment, sizeof segment);
  if (segment == 0) return nullptr;
  uint16_t offset = 0;
  while (offset < kMaxBlock && ByteAt(segment, offset) != 0) {
    if (NameMatches(segment, offset, name)) {
      size_t length = 0;
      for (offset += static_cast<uint16_t>(std::strlen(name) + 1);
           length < sizeof value - 1 && ByteAt(segment, offset) != 0; ++offset)
        value[length++] = static_cast<char>(ByteAt(segment, offset));
      value[length] = '\0';
      return value;
    }
    while (offset < kMaxBlock && ByteAt(segment, offset) != 0) ++offset;
    ++offset;
  }
  return nullptr;
}

}  // namespace host
