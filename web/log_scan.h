#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The feed's one pass over a transfer log, by the DOS text rules the list reads it by: a CR
/// ends a line, an LF right after it belongs to the line end, a lone LF is a byte of its
/// line, a Ctrl-Z ends the text and the end of the file ends the last line. It looks at no
/// more of a line than its first four bytes, and keeps the starts of the newest lines that
/// begin as a transfer of each kind ("(U)," and, where asked, "(D),"). It takes the log a
/// block at a time and holds its place between blocks, so that a log that grew is taken on
/// from where the last pass stopped.
class LogScan {
 public:
  /// Keeps the newest `kept` starts of uploads and, with `downloads`, of downloads.
  LogScan(int kept, bool downloads);

  /// Takes the log's next `size` bytes, the ones from Scanned() on.
  void Take(const uint8_t* bytes, size_t size);

  /// The offset of the next byte to take.
  uint64_t Scanned() const { return scanned_; }
  /// True once a Ctrl-Z ended the text; what follows it is taken as nothing.
  bool Ended() const { return ended_; }
  /// Where the text ends: at its Ctrl-Z, or so far at Scanned().
  uint64_t TextEnd() const { return ended_ ? text_end_ : scanned_; }
  /// The kept starts of lines that begin as `kind` ('U' or 'D'), oldest first.
  std::vector<uint64_t> Starts(char kind) const;
  /// True when lines of `kind` were dropped to keep the newest.
  bool Dropped(char kind) const;
  /// The oldest kept start of either kind; TextEnd() when none is kept.
  uint64_t OldestKept() const;

 private:
  // The newest starts of one kind, in a ring.
  struct Ring {
    std::vector<uint64_t> starts;
    size_t next = 0;  // the slot the next start goes to
    uint64_t taken = 0;
    void Add(uint64_t start) {
      starts[next] = start;
      next = next + 1 == starts.size() ? 0 : next + 1;
      ++taken;
    }
  };

  void Decide(const uint8_t* head, uint64_t start);
  size_t TakeHead(const uint8_t* bytes, size_t at, size_t limit);

  Ring uploads_, downloads_;
  bool keep_downloads_;
  uint64_t scanned_ = 0;
  uint64_t text_end_ = 0;
  bool ended_ = false;
  uint64_t line_start_ = 0;  // the current line's first byte
  uint8_t head_[4] = {};     // its first bytes, while fewer than four are known
  size_t head_length_ = 0;
  bool decided_ = false;   // whether its first four bytes, or its end, were seen
  bool after_cr_ = false;  // the last byte taken was a CR that ended a line
};
