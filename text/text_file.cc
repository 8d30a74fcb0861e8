#include "text/text_file.h"

#include <algorithm>
#include <cstring>

#include "host/error_numbers.h"

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfText = 26;  // Ctrl-Z
constexpr size_t kMaxTokenLength = 32;
constexpr int kTemporaryNameAttempts = 100;

// The host's name for a file name as the program has it. A name that was cut, or that
// holds a NUL byte, would open some other file: such a name cannot be found.
int ToHostName(const String255& name, char (&host_name)[host::kMaxHostName]) {
  size_t length = static_cast<size_t>(name.Length());
  if (name.Truncated() || std::memchr(name.Bytes(), 0, length) != nullptr) {
    return host::kFileNotFound;
  }
  char given[256];
  std::memcpy(given, name.Bytes(), length);
  given[length] = '\0';
  return host::ResolveName(given, host_name, sizeof host_name);
}

// The first byte that ends a stretch of line text: a CR or a Ctrl-Z.
size_t FindLineStop(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == kCarriageReturn || bytes[i] == kEndOfText) return i;
  }
  return count;
}

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseIntegerToken(const uint8_t* token, size_t length, int16_t* value) {
  size_t i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int base = 10;
  if (i < length && token[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == length) return false;
  // The token has at most 32 characters, so stopping the sum above 2^31 keeps it exact
  // enough to tell the range.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (; i < length; ++i) {
    int digit = base == 16 ? HexDigit(token[i])
                           : (token[i] >= '0' && token[i] <= '9' ? token[i] - '0' : -1);
    if (digit < 0) return false;
    if (magnitude <= kLimit) magnitude = magnitude * base + digit;
  }
  if (magnitude > (negative ? kLimit : kLimit - 1)) return false;
  int64_t signed_value = negative ? -magnitude : magnitude;
  *value =
      static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(signed_value) & 0xFFFF));
  return true;
}

int TextFile::OpenRead(const String255& name) {
  if (mode_ != Mode::kClosed) Close();
  name_ = name;
  char host_name[host::kMaxHostName];
  int error = ToHostName(name, host_name);
  if (error == 0) error = host::OpenForReading(host_name, &handle_);
  if (error != 0) return error;
  error = host::Describe(handle_, &kind_, &size_);
  if (error == 0 && kind_ == host::FileKind::kDirectory) error = host::kAccessDenied;
  if (error != 0) {
    host::CloseFile(handle_);
    return error;
  }
  mode_ = Mode::kReading;
  buffer_offset_ = 0;
  position_ = 0;
  filled_ = 0;
  end_of_file_ = false;
  return 0;
}

int TextFile::OpenWrite(const String255& name) {
  if (mode_ != Mode::kClosed) Close();
  name_ = name;
  int error = ToHostName(name, target_name_);
  if (error != 0) return error;
  // The write block holds nothing yet: the look at the drive may use it.
  error = host::SettleLeftFiles(target_name_, buffer_, buffer_size_);
  if (error != 0) return error;
  // A file without a name leaves nothing behind, whatever kills the run before the end.
  error = host::CreateUnnamed(target_name_, &handle_);
  unnamed_ = error == 0;
  if (error == host::kUnnamedUnsupported) error = CreateNamed();
  if (error != 0) return error;
  mode_ = Mode::kWriting;
  position_ = 0;
  size_ = 0;
  return 0;
}

// A name of our own beside the target, so that nodes running at the same time never touch
// each other's file. Registered before it exists, so that Ctrl-C right after removes it too.
namespace {

template <typename Make>
int TryTemporaryNames(char (&temporary_name)[host::kMaxTemporaryName], const char* target_name,
                      Make make) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    if (!host::TemporaryName(target_name, attempt, temporary_name, sizeof temporary_name)) {
      return host::kPathNotFound;
    }
    host::RegisterTemporaryFile(temporary_name);
    int error = make(temporary_name);
    if (error == 0) return 0;
    host::ForgetTemporaryFile();
    if (error != host::kNameTaken) return error;
  }
  return host::kAccessDenied;
}

}  // namespace

int TextFile::CreateNamed() {
  return TryTemporaryNames(temporary_name_, target_name_, [this](const char* temporary_name) {
    int error = host::CreateExclusive(temporary_name, &handle_);
    if (error == 0) host::MarkForWriteOut(handle_);
    return error;
  });
}

int TextFile::NameTemporaryFile() {
  return TryTemporaryNames(temporary_name_, target_name_, [this](const char* temporary_name) {
    return host::NameUnnamed(handle_, temporary_name);
  });
}

// Stores what is pending, forces it to the disk and moves it over the target; the folder
// is forced too, so that the rename survives a power cut.
int TextFile::Commit() {
  int error = Flush();
  if (error == 0) error = host::FlushFile(handle_, target_name_);
  if (error == 0 && unnamed_) error = NameTemporaryFile();
  int close_error = host::CloseFile(handle_);
  if (error == 0) error = close_error;
  if (error == 0 && !unnamed_) host::AwaitWriteOut(temporary_name_, size_);
  if (error == 0) error = host::RenameOver(temporary_name_, target_name_);
  if (error != 0) {
    host::RemoveTemporaryFile();
    return error;
  }
  host::ForgetTemporaryFile();
  return host::FlushFolder(target_name_);
}

int TextFile::Fill() {
  buffer_offset_ += filled_;
  position_ = 0;
  filled_ = 0;
  if (end_of_file_) return 0;
  int error = Seekable()
                  ? host::ReadBytesAt(handle_, buffer_offset_, buffer_, buffer_size_, &filled_)
                  : host::ReadBytes(handle_, buffer_, buffer_size_, &filled_);
  // A regular file's size is known: a block that reaches it needs no read to find the end.
  if (error == 0 && (filled_ == 0 || (Seekable() && buffer_offset_ + filled_ >= size_))) {
    end_of_file_ = true;
  }
  return error;
}

int TextFile::Peek(int* byte) {
  *byte = -1;
  if (position_ == filled_) {
    int error = Fill();
    if (error != 0) return error;
    if (filled_ == 0) return 0;
  }
  *byte = buffer_[position_];
  return 0;
}

int TextFile::ReadLine(uint8_t* dest, size_t capacity, size_t* stored, bool* dropped) {
  *stored = 0;
  *dropped = false;
  for (;;) {
    int next;
    int error = Peek(&next);
    if (error != 0 || next < 0 || next == kEndOfText) return error;
    if (next == kCarriageReturn) {
      ++position_;
      error = Peek(&next);
      if (error == 0 && next == kLineFeed) ++position_;
      return error;
    }
    size_t run = FindLineStop(buffer_ + position_, filled_ - position_);
    size_t take = run < capacity - *stored ? run : capacity - *stored;
    if (dest != nullptr) std::memcpy(dest + *stored, buffer_ + position_, take);
    *stored += take;
    if (take < run) *dropped = true;
    position_ += run;
  }
}

int TextFile::SkipLine() {
  size_t stored;
  bool dropped;
  return ReadLine(nullptr, 0, &stored, &dropped);
}

int TextFile::ReadInteger(int16_t* value) {
  *value = 0;
  int next;
  int error;
  while ((error = Peek(&next)) == 0 && next >= 0 && next <= ' ' && next != kEndOfText) {
    ++position_;
  }
  if (error != 0) return error;
  uint8_t token[kMaxTokenLength];
  size_t length = 0;
  while (length < kMaxTokenLength && (error = Peek(&next)) == 0 && next > ' ') {
    token[length++] = static_cast<uint8_t>(next);
    ++position_;
  }
  if (error != 0) return error;
  if (length == 0) return 0;
  return ParseIntegerToken(token, length, value) ? 0 : host::kInvalidNumber;
}

int TextFile::AtEnd(bool* at_end) {
  int next;
  int error = Peek(&next);
  *at_end = next < 0 || next == kEndOfText;
  return error;
}

int TextFile::Flush() {
  int error = host::WriteBytes(handle_, buffer_, position_);
  size_ += position_;
  position_ = 0;
  return error;
}

int TextFile::WriteLine(const String255& text) {
  static const uint8_t kLineEnd[2] = {kCarriageReturn, kLineFeed};
  size_t length = static_cast<size_t>(text.Length());
  if (position_ + length + 2 > buffer_size_) {
    int error = Flush();
    if (error != 0) return error;
  }
  std::memcpy(buffer_ + position_, text.Bytes(), length);
  std::memcpy(buffer_ + position_ + length, kLineEnd, 2);
  position_ += length + 2;
  return 0;
}

int TextFile::WriteBytes(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    if (position_ == buffer_size_) {
      int error = Flush();
      if (error != 0) return error;
    }
    size_t take = count < buffer_size_ - position_ ? count : buffer_size_ - position_;
    std::memcpy(buffer_ + position_, bytes, take);
    position_ += take;
    bytes += take;
    count -= take;
  }
  return 0;
}

void TextFile::Abandon() {
  if (mode_ == Mode::kClosed) return;
  host::CloseFile(handle_);
  if (mode_ == Mode::kWriting && !unnamed_) host::RemoveTemporaryFile();
  mode_ = Mode::kClosed;
}

int TextFile::Close() {
  Mode mode = mode_;
  mode_ = Mode::kClosed;
  if (mode == Mode::kClosed) return 0;
  if (mode == Mode::kReading) return host::CloseFile(handle_);
  return Commit();
}

void TextFile::SeekTo(uint64_t offset) {
  // Bytes already in the buffer are not read again.
  if (offset >= buffer_offset_ && offset <= buffer_offset_ + filled_) {
    position_ = static_cast<size_t>(offset - buffer_offset_);
  } else {
    buffer_offset_ = offset;
    position_ = 0;
    filled_ = 0;
  }
  end_of_file_ = false;
}

int TextFile::LoadBlock(uint64_t offset, size_t count) {
  buffer_offset_ = offset;
  position_ = 0;
  filled_ = 0;
  return host::ReadBytesAt(handle_, offset, buffer_, count, &filled_);
}

// The last block keeps the end of the one before it, so that the buffer ends where the file
// does: the newest lines are then in it, and no read goes back (a seek backwards costs DOS a
// walk along the file's clusters from the first).
int TextFile::FindTextEnd(uint64_t* text_end) {
  *text_end = size_;
  for (uint64_t offset = 0; offset < size_;) {
    size_t kept = 0;
    if (offset > 0 && size_ - offset < buffer_size_ && filled_ == buffer_size_ &&
        buffer_offset_ + filled_ == offset) {
      kept = buffer_size_ - static_cast<size_t>(size_ - offset);
      std::memmove(buffer_, buffer_ + filled_ - kept, kept);
    }
    size_t got = 0;
    int error = host::ReadBytesAt(handle_, offset, buffer_ + kept, buffer_size_ - kept, &got);
    buffer_offset_ = offset - kept;
    position_ = 0;
    filled_ = error == 0 ? kept + got : 0;
    if (error != 0) return error;
    if (got == 0) {
      *text_end = offset;  // the file shrank while we read it
      return 0;
    }
    const void* stop = std::memchr(buffer_ + kept, kEndOfText, got);
    if (stop != nullptr) {
      *text_end = buffer_offset_ + static_cast<size_t>(static_cast<const uint8_t*>(stop) - buffer_);
      return 0;
    }
    offset += got;
  }
  return 0;
}

int TextFile::FindStartOfLastLines(int count, uint64_t text_end, uint64_t* start) {
  *start = 0;
  // Each CR starts a new line after it, except one that only ends the text's last line.
  int found = 0;
  uint64_t high = text_end;
  uint8_t after_high = 0;  // the byte at `high`, when high < text_end
  while (high > 0) {
    uint64_t low = high > buffer_size_ ? high - buffer_size_ : 0;
    bool buffered = high <= buffer_offset_ + filled_ && high > buffer_offset_;
    if (buffered) low = std::max(low, buffer_offset_);
    if (!buffered) {
      int error = LoadBlock(low, static_cast<size_t>(high - low));
      if (error != 0) return error;
      if (filled_ != high - low) return host::kDiskReadError;  // the file shrank meanwhile
    }
    const uint8_t* block = buffer_ + (low - buffer_offset_);
    for (size_t i = static_cast<size_t>(high - low); i-- > 0;) {
      if (block[i] != kCarriageReturn) continue;
      uint64_t at = low + i;
      uint8_t next = at + 1 < high ? block[i + 1] : after_high;
      uint64_t line_start = at + 1 + (at + 1 < text_end && next == kLineFeed ? 1 : 0);
      if (line_start >= text_end) continue;
      if (++found == count) {
        *start = line_start;
        return 0;
      }
    }
    after_high = block[0];
    high = low;
  }
  return 0;
}

int TextFile::SeekToLastLines(int count) {
  uint64_t text_end;
  int error = FindTextEnd(&text_end);
  uint64_t start = 0;
  if (error == 0) error = FindStartOfLastLines(count, text_end, &start);
  SeekTo(start);
  return error;
}
