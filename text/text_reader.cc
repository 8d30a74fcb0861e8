/*
 * Reads lines and integers from a DOS text file through one block of bytes. The line and number
 * readers look at the next byte through `Peek`, which calls `Fill` once the block is used up. The
 * position in the file is `block_.offset + block_.position`, so `Fill` and `SeekTo` have to keep
 * the two in step. `OpenRead` must succeed before anything is read, and it resets the state a
 * former file left.
 */
#include "text/text_reader.h"

#include <cstring>

#include "host/error_numbers.h"
#include "text/host_name.h"
#include "text/integer_token.h"
#include "text/last_lines.h"

namespace {

// The first byte that ends a stretch of line text: a CR or a Ctrl-Z.
size_t FindLineStop(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == kCarriageReturn || bytes[i] == kEndOfText) return i;
  }
  return count;
}

}  // namespace

int TextReader::OpenRead(const String255& name) {
  if (open_) Close();
  name_ = name;
  char host_name[host::kMaxHostName];
  int error = ToHostName(name, host_name);
  if (error == 0) error = host::OpenForReading(host_name, &handle_);
  if (error != 0) return error;
  error = host::Describe(handle_, &kind_, &size_);
  if (error == 0 && kind_ == host::FileKind::kDirectory) error = host::kAccessDenied;
  if (error != 0) {
    // `open_` is still false here, so a later `Close` would do nothing; the handle has to be given
    // back now.
    host::CloseFile(handle_);
    return error;
  }
  open_ = true;
  block_.offset = 0;
  block_.position = 0;
  block_.filled = 0;
  end_of_file_ = false;
  return 0;
}

int TextReader::Fill() {
  // The next block starts where the old one ended: offset 200 with 100 bytes filled gives 300. At
  // the end `filled` stays 0, so repeated calls leave the offset alone.
  block_.offset += block_.filled;
  block_.position = 0;
  block_.filled = 0;
  if (end_of_file_) return 0;
  int error = Seekable() ? host::ReadBytesAt(handle_, block_.offset, block_.bytes, block_.size,
                                             &block_.filled)
                         : host::ReadBytes(handle_, block_.bytes, block_.size, &block_.filled);
  // A regular file's size is known: a block that reaches it needs no read to find the end.
  if (error == 0 &&
      (block_.filled == 0 || (Seekable() && block_.offset + block_.filled >= size_))) {
    end_of_file_ = true;
  }
  return error;
}

// Gives -1 both at the end of the file and on an error, so callers check the error too. The byte
// isn't consumed.
int TextReader::Peek(int* byte) {
  *byte = -1;
  if (block_.position == block_.filled) {
    int error = Fill();
    if (error != 0) return error;
    if (block_.filled == 0) return 0;
  }
  *byte = block_.bytes[block_.position];
  return 0;
}

int TextReader::ReadLine(uint8_t* dest, size_t capacity, size_t* stored, bool* dropped) {
  *stored = 0;
  *dropped = false;
  for (;;) {
    int next;
    int error = Peek(&next);
    // A Ctrl-Z is not stepped over, so each later read stops at it again.
    if (error != 0 || next < 0 || next == kEndOfText) return error;
    if (next == kCarriageReturn) {
      ++block_.position;
      // The LF may be the first byte of the next block, hence a second `Peek` instead of a look at
      // the following byte.
      error = Peek(&next);
      if (error == 0 && next == kLineFeed) ++block_.position;
      return error;
    }
    // `run` is at least 1, since the byte at the position is neither CR nor Ctrl-Z; the loop
    // therefore moves on.
    size_t run = FindLineStop(block_.bytes + block_.position, block_.filled - block_.position);
    // With capacity 3 and "abcdef", `run` is 6 and `take` is 3, yet the position moves by 6.
    size_t take = run < capacity - *stored ? run : capacity - *stored;
    if (dest != nullptr) std::memcpy(dest + *stored, block_.bytes + block_.position, take);
    *stored += take;
    if (take < run) *dropped = true;
    block_.position += run;
  }
}

int TextReader::SkipLine() {
  size_t stored;
  bool dropped;
  return ReadLine(nullptr, 0, &stored, &dropped);
}

int TextReader::ReadInteger(int16_t* value) {
  *value = 0;
  int next;
  int error;
  // Line ends count as blanks too. Ctrl-Z is below the space, so without its own test the loop
  // would run past the end of the text.
  while ((error = Peek(&next)) == 0 && next >= 0 && next <= ' ' && next != kEndOfText) {
    ++block_.position;
  }
  if (error != 0) return error;
  uint8_t token[kMaxTokenLength];
  size_t length = 0;
  while (length < kMaxTokenLength && (error = Peek(&next)) == 0 && next > ' ') {
    token[length++] = static_cast<uint8_t>(next);
    ++block_.position;
  }
  if (error != 0) return error;
  if (length == 0) return 0;
  return ParseIntegerToken(token, length, value) ? 0 : host::kInvalidNumber;
}

int TextReader::AtEnd(bool* at_end) {
  int next;
  int error = Peek(&next);
  *at_end = next < 0 || next == kEndOfText;
  return error;
}

int TextReader::Close() {
  if (!open_) return 0;
  open_ = false;
  return host::CloseFile(handle_);
}

void TextReader::SeekTo(uint64_t offset) {
  // Bytes already in the buffer are not read again.
  if (offset >= block_.offset && offset <= block_.offset + block_.filled) {
    block_.position = static_cast<size_t>(offset - block_.offset);
  } else {
    block_.offset = offset;
    block_.position = 0;
    block_.filled = 0;
  }
  // After a jump back there are bytes to read again; `Fill` finds the end anew.
  end_of_file_ = false;
}

int TextReader::SeekToLastLines(int count) {
  uint64_t start = 0;
  int error = FindStartOfLastLines(handle_, size_, count, block_, &start);
  SeekTo(start);
  return error;
}
