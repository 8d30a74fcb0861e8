/*
 * Collects output in the caller's block and passes it to the aside file whenever the block has no
 * room. OpenWrite must succeed before anything is written; then Close flushes the rest and
 * commits, or Abandon drops it all. `pending_` counts the bytes waiting in the block.
 */
#include "text/replaced_file.h"

#include <cstring>

#include "host/error_numbers.h"
#include "text/host_name.h"
#include "text/read_block.h"

int ReplacedFile::OpenWrite(const String255& name) {
  if (open_) Close();
  name_ = name;
  char target_name[host::kMaxHostName];
  int error = ToHostName(name, target_name);
  // The write block holds nothing yet: the look at the drive may use it.
  if (error == 0) error = aside_.Open(target_name, buffer_, buffer_size_);
  if (error != 0) return error;
  // Set only after success, so Close and Abandon do nothing after a failed open.
  open_ = true;
  pending_ = 0;
  return 0;
}

int ReplacedFile::Flush() {
  int error = aside_.Write(buffer_, pending_);
  pending_ = 0;
  return error;
}

int ReplacedFile::WriteLine(const String255& text) {
  static const uint8_t kLineEnd[2] = {kCarriageReturn, kLineFeed};
  size_t length = static_cast<size_t>(text.Length());
  // A line and its CR LF are never split between blocks.
  if (pending_ + length + 2 > buffer_size_) {
    int error = Flush();
    if (error != 0) return error;
  }
  std::memcpy(buffer_ + pending_, text.Bytes(), length);
  std::memcpy(buffer_ + pending_ + length, kLineEnd, 2);
  pending_ += length + 2;
  return 0;
}

int ReplacedFile::WriteBytes(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    // A full block waits here until more bytes arrive or Close flushes it.
    if (pending_ == buffer_size_) {
      int error = Flush();
      if (error != 0) return error;
    }
    size_t take = count < buffer_size_ - pending_ ? count : buffer_size_ - pending_;
    std::memcpy(buffer_ + pending_, bytes, take);
    pending_ += take;
    bytes += take;
    count -= take;
  }
  return 0;
}

void ReplacedFile::Abandon() {
  if (!open_) return;
  open_ = false;
  aside_.Abandon();
}

// What is pending goes first; a file whose last write failed is given up.
int ReplacedFile::Close() {
  if (!open_) return 0;
  // Cleared first, so a second Close returns 0 without committing again.
  open_ = false;
  int error = Flush();
  if (error != 0) {
    aside_.Abandon();
    return error;
  }
  return aside_.Commit();
}
