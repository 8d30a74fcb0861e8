#include "web/log_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/error_numbers.h"

namespace {

// The bytes a read on after an append checks, beside those it walked: the log's first ones
// and its last ones, which a rewrite of the whole log changes.
constexpr uint64_t kCheckedHead = 4 * 1024;
constexpr uint64_t kCheckedTail = 64 * 1024;
constexpr size_t kHashBlock = 64 * 1024;

// A hash of `size` bytes, eight at a time, going on from `value`.
uint64_t Hash(const uint8_t* bytes, size_t size, uint64_t value) {
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    value = (value ^ word) * 0x100000001B3u;
    value ^= value >> 29;
  }
  for (; at < size; ++at) value = (value ^ bytes[at]) * 0x100000001B3u;
  return value;
}

// Goes on with `*hash` over the bytes from `from` to `to`; host::kDiskReadError where they
// are no longer all there.
int HashBytes(host::FileHandle file, uint64_t from, uint64_t to, uint64_t* hash) {
  std::vector<uint8_t> block(kHashBlock);
  *hash = (*hash ^ (to - from)) * 0x9E3779B97F4A7C15u;
  for (uint64_t offset = from; offset < to;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(to - offset, block.size()));
    size_t got = 0;
    if (int error = host::ReadBytesAt(file, offset, block.data(), want, &got); error != 0)
      return error;
    if (got != want) return host::kDiskReadError;
    *hash = Hash(block.data(), got, *hash);
    offset += got;
  }
  return 0;
}

}  // namespace

int CheckLog(host::FileHandle file, uint64_t walked_to, uint64_t checked_to, uint64_t* checked_from,
             uint64_t* check) {
  *checked_from = std::min(walked_to, checked_to > kCheckedTail ? checked_to - kCheckedTail : 0);
  *check = 0;
  int error = HashBytes(file, 0, std::min(kCheckedHead, *checked_from), check);
  return error != 0 ? error : HashBytes(file, *checked_from, checked_to, check);
}

bool MemoryHolds(const LogMemory& memory, host::FileHandle file, const host::FileIdentity& identity,
                 uint64_t size, int* error) {
  if (memory.choice == nullptr || !(identity == memory.identity) || size <= memory.size)
    return false;
  uint64_t checked_from = 0, check = 0;
  *error = CheckLog(file, memory.walked_to, memory.checked_to, &checked_from, &check);
  if (*error == host::kDiskReadError) *error = 0;  // shorter than the checked bytes: no append
  return *error == 0 && checked_from == memory.checked_from && check == memory.check;
}
