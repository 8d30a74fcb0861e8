#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/file_system.h"

/// A log's lines walked back from an end, newest first, by the DOS text rules the list reads
/// it by: a CR ends a line, an LF right after it belongs to the line end, a lone LF is a byte
/// of its line, and the first line starts at the file's start. It reads the file back a
/// block at a time from `end` and never further than the lines it gives.
class LineWalk {
 public:
  /// Walks the lines of `file` that end before `end`: the end of the text, or the start of
  /// a line walked to before.
  LineWalk(host::FileHandle file, uint64_t end);

  /// The next older line: where it starts and its first 255 bytes, as a DOS text line read
  /// into a String255 holds it. False at the file's start, or on a read that failed (0 or
  /// the error number in `*error`).
  bool Older(uint64_t* start, std::string* line, int* error);
  /// Where the last line given starts: the walk has looked at every byte from here on.
  uint64_t WalkedTo() const { return walked_to_; }

 private:
  bool Load(uint64_t below, int* error);
  int ByteAt(uint64_t at, int* error);

  host::FileHandle file_;
  uint64_t end_;                // where the text the walk reads ends
  uint64_t line_end_;           // where the next line to give ends: its CR, or `end_`
  uint64_t walked_to_;          // the start of the last line given
  bool done_ = false;           // the first line was given
  std::vector<uint8_t> block_;  // the bytes from block_offset_ on
  uint64_t block_offset_ = 0;
};
