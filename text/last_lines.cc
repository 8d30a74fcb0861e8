#include "text/last_lines.h"

#include <algorithm>
#include <cstring>

#include "host/error_numbers.h"

namespace {

int LoadBlock(host::FileHandle file, ReadBlock& block, uint64_t offset, size_t count) {
  block.offset = offset;
  block.position = 0;
  block.filled = 0;
  return host::ReadBytesAt(file, offset, block.bytes, count, &block.filled);
}

// The last block keeps the end of the one before it, so that the buffer ends where the file
// does: the newest lines are then in it, and no read goes back (a seek backwards costs DOS a
// walk along the file's clusters from the first).
int FindTextEnd(host::FileHandle file, uint64_t size, ReadBlock& block, uint64_t* text_end) {
  *text_end = size;
  for (uint64_t offset = 0; offset < size;) {
    size_t kept = 0;
    if (offset > 0 && size - offset < block.size && block.filled == block.size &&
        block.offset + block.filled == offset) {
      kept = block.size - static_cast<size_t>(size - offset);
      std::memmove(block.bytes, block.bytes + block.filled - kept, kept);
    }
    size_t got = 0;
    int error = host::ReadBytesAt(file, offset, block.bytes + kept, block.size - kept, &got);
    block.offset = offset - kept;
    block.position = 0;
    block.filled = error == 0 ? kept + got : 0;
    if (error != 0) return error;
    if (got == 0) {
      *text_end = offset;  // the file shrank while we read it
      return 0;
    }
    const void* stop = std::memchr(block.bytes + kept, kEndOfText, got);
    if (stop != nullptr) {
      *text_end =
          block.offset + static_cast<size_t>(static_cast<const uint8_t*>(stop) - block.bytes);
      return 0;
    }
    offset += got;
  }
  return 0;
}

int FindLineStart(host::FileHandle file, int count, uint64_t text_end, ReadBlock& block,
                  uint64_t* start) {
  *start = 0;
  // Each CR starts a new line after it, except one that only ends the text's last line.
  int found = 0;
  uint64_t high = text_end;
  uint8_t after_high = 0;  // the byte at `high`, when high < text_end
  while (high > 0) {
    uint64_t low = high > block.size ? high - block.size : 0;
    bool buffered = high <= block.offset + block.filled && high > block.offset;
    if (buffered) low = std::max(low, block.offset);
    if (!buffered) {
      int error = LoadBlock(file, block, low, static_cast<size_t>(high - low));
      if (error != 0) return error;
      if (block.filled != high - low) return host::kDiskReadError;  // the file shrank meanwhile
    }
    const uint8_t* bytes = block.bytes + (low - block.offset);
    for (size_t i = static_cast<size_t>(high - low); i-- > 0;) {
      if (bytes[i] != kCarriageReturn) continue;
      uint64_t at = low + i;
      uint8_t next = at + 1 < high ? bytes[i + 1] : after_high;
      uint64_t line_start = at + 1 + (at + 1 < text_end && next == kLineFeed ? 1 : 0);
      if (line_start >= text_end) continue;
      if (++found == count) {
        *start = line_start;
        return 0;
      }
    }
    after_high = bytes[0];
    high = low;
  }
  return 0;
}

}  // namespace

int FindStartOfLastLines(host::FileHandle file, uint64_t size, int count, ReadBlock& block,
                         uint64_t* start) {
  uint64_t text_end;
  *start = 0;
  int error = FindTextEnd(file, size, block, &text_end);
  return error != 0 ? error : FindLineStart(file, count, text_end, block, start);
}
