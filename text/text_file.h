#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "text/bounded_string.h"
#include "text/io_stop.h"

/// A DOS text file, read or written line by line. Reading: a CR ends a line, an LF right
/// after it belongs to the line end, a lone LF is an ordinary byte, a Ctrl-Z ends the text
/// and the end of the file ends the last line. Writing: each line gets CR LF, nothing else.
/// Every operation returns an error number, 0 for success.
class TextFile {
 public:
  /// Reads and writes through `block`, `block_size` bytes that outlive the file.
  TextFile(uint8_t* block, size_t block_size) : buffer_(block), buffer_size_(block_size) {}
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  /// Opens an existing file for reading; a file open here already is closed first.
  int OpenRead(const String255& name);
  /// Starts writing `name`: the lines go to a new file beside it, which `Close` moves over
  /// `name` in one step, so a run that fails leaves the old file as it was.
  int OpenWrite(const String255& name);
  /// Reads the rest of the line into `dest`, as much as fits, and moves past its end.
  template <int N>
  int ReadLineInto(BoundedString<N>& dest) {
    uint8_t bytes[N];
    size_t stored = 0;
    bool dropped = false;
    int error = ReadLine(bytes, N, &stored, &dropped);
    dest.Assign(bytes, stored);
    if (dropped) dest.MarkTruncated();
    return error;
  }
  /// Moves past the rest of the line.
  int SkipLine();
  /// Reads the next integer token as a 16-bit value; 0 at the end of the text.
  int ReadInteger(int16_t* value);
  /// Tells whether the text has ended: no byte left, or a Ctrl-Z next.
  int AtEnd(bool* at_end);
  /// Writes `text` and CR LF.
  int WriteLine(const String255& text);
  /// Writes `count` bytes as they are, for a file that is no DOS text (a web page).
  int WriteBytes(const uint8_t* bytes, size_t count);
  /// Gives up a file being written: the target stays as it was, and nothing is left.
  void Abandon();
  /// Finishes the file: for writing, stores what is pending and commits it under its name.
  int Close();

  /// True when the open file can be read at any position (a regular file).
  bool Seekable() const { return kind_ == host::FileKind::kRegular; }
  /// Puts the position in front of the last `count` lines of the text (Seekable files).
  int SeekToLastLines(int count);

  /// The name the file was opened under.
  const String255& Name() const { return name_; }

 protected:
  // Files are held by their block's owner, never deleted through a TextFile*.
  ~TextFile() = default;

 private:
  enum class Mode { kClosed, kReading, kWriting };

  int ReadLine(uint8_t* dest, size_t capacity, size_t* stored, bool* dropped);
  int Peek(int* byte);
  int Fill();
  int Flush();
  int CreateNamed();
  int NameTemporaryFile();
  int Commit();
  int LoadBlock(uint64_t offset, size_t count);
  int FindTextEnd(uint64_t* text_end);
  int FindStartOfLastLines(int count, uint64_t text_end, uint64_t* start);
  void SeekTo(uint64_t offset);

  uint8_t* buffer_;
  size_t buffer_size_;
  String255 name_;
  Mode mode_ = Mode::kClosed;
  host::FileHandle handle_ = -1;
  host::FileKind kind_ = host::FileKind::kStream;
  uint64_t size_ = 0;           // the file's size when reading, the bytes written when writing
  uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  size_t position_ = 0;         // next byte to read, or bytes pending a write
  size_t filled_ = 0;
  bool end_of_file_ = false;
  bool unnamed_ = false;  // written into a file that gets its name only when complete
  char temporary_name_[host::kMaxTemporaryName] = {};
  char target_name_[host::kMaxHostName] = {};
};

/// A TextFile with a block of its own.
template <size_t kBlockSize>
class TextFileWithBlock : public TextFile {
 public:
  TextFileWithBlock() : TextFile(block_, kBlockSize) {}

 private:
  alignas(host::kBlockAlignment) uint8_t block_[kBlockSize];
};

/// Reads in the block size the host reads fastest.
using InputTextFile = TextFileWithBlock<host::kReadBlockSize>;
/// Writes in the block size the host can hold.
using OutputTextFile = TextFileWithBlock<host::kWriteBlockSize>;
static_assert(host::kWriteBlockSize >= 255 + 2, "WriteLine needs room for a line and its end");

/// Ends the run through `IoStop` when `error` is not 0, naming `file`.
inline void CheckIo(int error, const TextFile& file, const IoSite& site) {
  if (error != 0) IoStop(error, site, file.Name());
}

/// Checks a token: an optional sign, then decimal digits or "$" and hex digits, within
/// the 32-bit range. Gives the low 16 bits as a signed value, or false.
bool ParseIntegerToken(const uint8_t* token, size_t length, int16_t* value);
