/*
 * Finds where the transfer lines of a log start, from blocks handed over in order and without
 * gaps, since offsets are counted from the bytes taken so far. Take hops from CR to CR and tests
 * four bytes at each line's start; where a block's edge may cut those four, TakeHead gathers them
 * and Decide records the line. The head bytes and two flags carry an unfinished line over to the
 * next block. The queries only read the rings, so they can be asked between blocks.
 */
#include "web/log_scan.h"

#include <cstring>
#include <string_view>

#include "text/read_block.h"
#include "web/transfer_line.h"

LogScan::LogScan(int kept, bool downloads) : keep_downloads_(downloads) {
  // At least one slot, even for a count of 0: Add writes to a slot unconditionally and Starts
  // divides by the ring's size.
  uploads_.starts.resize(static_cast<size_t>(kept > 0 ? kept : 1));
  downloads_.starts.resize(downloads ? uploads_.starts.size() : 1);
}

void LogScan::Decide(const uint8_t* head, uint64_t start) {
  decided_ = true;
  char kind = TransferKind(std::string_view(reinterpret_cast<const char*>(head), 4));
  if (kind == 'U') uploads_.Add(start);
  if (kind == 'D' && keep_downloads_) downloads_.Add(start);
}

// Gathers the current line's first bytes where they do not lie whole in this block; gives
// where it stopped. A CR among them decides the line: it is too short to be a transfer.
size_t LogScan::TakeHead(const uint8_t* bytes, size_t at, size_t limit) {
  // The CR itself is not consumed, so that Take finds it and ends the line there. "(U" at a
  // block's end leaves the line undecided with two bytes held, and "),"  in the next block
  // completes it.
  while (head_length_ < 4 && at < limit && bytes[at] != kCarriageReturn)
    head_[head_length_++] = bytes[at++];
  if (head_length_ == 4) Decide(head_, line_start_);
  if (head_length_ < 4 && at < limit) decided_ = true;
  return at;
}

void LogScan::Take(const uint8_t* bytes, size_t size) {
  const uint64_t base = scanned_;
  scanned_ += size;
  if (ended_ || size == 0) return;
  const void* stop = std::memchr(bytes, kEndOfText, size);
  const uint8_t* const end = stop != nullptr ? static_cast<const uint8_t*>(stop) : bytes + size;
  const uint8_t* at = bytes;
  // An LF that opens this block belongs to the CR that closed the last one, so the line starts one
  // byte later.
  if (after_cr_ && at < end) {
    after_cr_ = false;
    if (*at == kLineFeed) line_start_ = base + static_cast<uint64_t>(++at - bytes);
  }
  // A line begun in the block before: its first bytes, then its end.
  if (at < end && !decided_)
    at = bytes + TakeHead(bytes, static_cast<size_t>(at - bytes), static_cast<size_t>(end - bytes));
  bool in_line = decided_;
  while (at < end) {
    if (!in_line) {
      // At a line's start: its first four bytes tell whether it is a transfer.
      if (end - at < 4) {
        line_start_ = base + static_cast<uint64_t>(at - bytes);
        at = bytes +
             TakeHead(bytes, static_cast<size_t>(at - bytes), static_cast<size_t>(end - bytes));
        in_line = decided_;
        if (!in_line) break;
      } else {
        char kind = TransferKind(std::string_view(reinterpret_cast<const char*>(at), 4));
        if (kind == 'U') uploads_.Add(base + static_cast<uint64_t>(at - bytes));
        if (kind == 'D' && keep_downloads_)
          downloads_.Add(base + static_cast<uint64_t>(at - bytes));
        in_line = true;
      }
    }
    // Searched from the line's start, not past the four bytes, so that a CR among them still ends
    // a short line.
    const void* line_end = std::memchr(at, kCarriageReturn, static_cast<size_t>(end - at));
    if (line_end == nullptr) break;
    at = static_cast<const uint8_t*>(line_end) + 1;
    in_line = decided_ = false;
    head_length_ = 0;
    // Compared with the block's end, not the text's: a CR just before a Ctrl-Z has no LF to wait
    // for.
    if (at == bytes + size) after_cr_ = true;
    if (at < end && *at == kLineFeed) ++at;
    line_start_ = base + static_cast<uint64_t>(at - bytes);
  }
  // A line whose CR is still to come stays decided, so the next block skips straight to its end.
  decided_ = in_line;
  if (stop != nullptr) {
    ended_ = true;
    text_end_ = base + static_cast<uint64_t>(end - bytes);
  }
}

std::vector<uint64_t> LogScan::Starts(char kind) const {
  const Ring& ring = kind == 'U' ? uploads_ : downloads_;
  std::vector<uint64_t> starts;
  if (kind == 'D' && !keep_downloads_) return starts;
  uint64_t held = ring.taken < ring.starts.size() ? ring.taken : ring.starts.size();
  // Start number n lies in slot n modulo the size. With 3 slots and 5 taken, numbers 2, 3 and 4
  // come from slots 2, 0 and 1.
  for (uint64_t nth = ring.taken - held; nth < ring.taken; ++nth)
    starts.push_back(ring.starts[static_cast<size_t>(nth % ring.starts.size())]);
  return starts;
}

bool LogScan::Dropped(char kind) const {
  const Ring& ring = kind == 'U' ? uploads_ : downloads_;
  // A ring that is exactly full has dropped nothing yet.
  return ring.taken > ring.starts.size();
}

uint64_t LogScan::OldestKept() const {
  uint64_t oldest = TextEnd();
  for (char kind : {'U', 'D'}) {
    std::vector<uint64_t> starts = Starts(kind);
    if (!starts.empty() && starts.front() < oldest) oldest = starts.front();
  }
  return oldest;
}
