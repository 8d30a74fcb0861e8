#include "web/line_walk.h"

#include <algorithm>

#include "host/error_numbers.h"
#include "text/read_block.h"

namespace {

// A walk reads back a small block at a time: most logs' newest transfers lie in the first.
constexpr size_t kWalkBlock = 64 * 1024;
// The most a line's bytes that are kept, as a DOS text line read into a String255.
constexpr size_t kLongestLine = 255;

}  // namespace

LineWalk::LineWalk(host::FileHandle file, uint64_t end)
    : file_(file), end_(end), line_end_(end), walked_to_(end) {}

// Reads the block of the bytes just below `below`.
bool LineWalk::Load(uint64_t below, int* error) {
  uint64_t from = below > kWalkBlock ? below - kWalkBlock : 0;
  block_.resize(static_cast<size_t>(below - from));
  size_t got = 0;
  *error = host::ReadBytesAt(file_, from, block_.data(), block_.size(), &got);
  if (*error == 0 && got != block_.size()) *error = host::kDiskReadError;  // it shrank meanwhile
  block_offset_ = from;
  return *error == 0;
}

// The byte at `at`, from the block where it holds it; -1 on a read that failed.
int LineWalk::ByteAt(uint64_t at, int* error) {
  if (at >= block_offset_ && at < block_offset_ + block_.size()) return block_[at - block_offset_];
  uint8_t byte = 0;
  size_t got = 0;
  *error = host::ReadBytesAt(file_, at, &byte, 1, &got);
  if (*error == 0 && got != 1) *error = host::kDiskReadError;
  return *error == 0 ? byte : -1;
}

bool LineWalk::Older(uint64_t* start, std::string* line, int* error) {
  *error = 0;
  // Each CR below the line's end starts a line after it (and after an LF right after it),
  // but for one that only ends the text's last line.
  for (uint64_t at = line_end_; !done_;) {
    uint64_t cr = 0;
    bool found = false;
    while (at > 0 && !found) {
      if (at <= block_offset_ || block_.empty()) {
        if (!Load(at, error)) return false;
      }
      for (uint64_t i = at; i-- > block_offset_;) {
        if (block_[i - block_offset_] == kCarriageReturn) {
          cr = i;
          found = true;
          break;
        }
      }
      at = found ? cr : block_offset_;
    }
    uint64_t line_start = 0;
    if (found) {
      line_start = cr + 1;
      if (line_start < end_) {
        int next = ByteAt(line_start, error);
        if (next < 0) return false;
        if (next == kLineFeed) ++line_start;
      }
    } else {
      done_ = true;  // the first line starts the file
    }
    uint64_t line_end = line_end_;
    line_end_ = found ? cr : 0;
    if (found && line_start >= end_) continue;  // the CR that ends the text's last line
    size_t length = static_cast<size_t>(std::min<uint64_t>(line_end - line_start, kLongestLine));
    if (line_start >= block_offset_ && line_start + length <= block_offset_ + block_.size()) {
      line->assign(reinterpret_cast<const char*>(block_.data() + (line_start - block_offset_)),
                   length);
    } else {
      // A line across the block's start: read a byte at a time, as it is rare.
      line->resize(length);
      for (size_t k = 0; k < length; ++k) {
        int byte = ByteAt(line_start + k, error);
        if (byte < 0) return false;
        (*line)[k] = static_cast<char>(byte);
      }
    }
    *start = walked_to_ = line_start;
    return true;
  }
  return false;
}
