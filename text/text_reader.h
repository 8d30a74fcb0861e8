#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "text/bounded_string.h"
#include "text/io_stop.h"
#include "text/read_block.h"

/// A DOS text file, read line by line: a CR ends a line, an LF right after it belongs to the
/// line end, a lone LF is an ordinary byte, a Ctrl-Z ends the text and the end of the file
/// ends the last line. Every operation returns an error number, 0 for success.
class TextReader {
 public:
  /// Reads through `block`, `block_size` bytes that outlive the reader.
  TextReader(uint8_t* block, size_t block_size) : block_{block, block_size} {}
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  /// Opens an existing file for reading; a file open here already is closed first.
  int OpenRead(const String255& name);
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
  /// Closes the file.
  int Close();

  /// True when the open file can be read at any position (a regular file).
  bool Seekable() const { return kind_ == host::FileKind::kRegular; }
  /// Puts the position in front of the last `count` lines of the text (Seekable files).
  int SeekToLastLines(int count);

  /// The name the file was opened under.
  const String255& Name() const { return name_; }
  /// The open file itself, for reads at an offset that leave the reader's place alone.
  host::FileHandle Handle() const { return handle_; }
  /// A regular file's size when it was opened.
  uint64_t Size() const { return size_; }

 protected:
  // Readers are held by their block's owner, never deleted through a TextReader*.
  ~TextReader() = default;

 private:
  int ReadLine(uint8_t* dest, size_t capacity, size_t* stored, bool* dropped);
  int Peek(int* byte);
  int Fill();
  void SeekTo(uint64_t offset);

  ReadBlock block_;
  String255 name_;
  bool open_ = false;
  host::FileHandle handle_ = -1;
  host::FileKind kind_ = host::FileKind::kStream;
  uint64_t size_ = 0;  // the file's size, for a regular file
  bool end_of_file_ = false;
};

/// A TextReader with a block of its own.
template <size_t kBlockSize>
class TextReaderWithBlock : public TextReader {
 public:
  TextReaderWithBlock() : TextReader(block_, kBlockSize) {}

 private:
  alignas(host::kBlockAlignment) uint8_t block_[kBlockSize];
};

/// Reads in the block size the host reads fastest.
using InputTextFile = TextReaderWithBlock<host::kReadBlockSize>;

/// True when `error` is 0; else reports it through `IoStop`, naming `file`, and sets
/// `*exit_code` to the code the run ends with.
template <typename File>
inline bool CheckIo(int error, const File& file, const IoSite& site, int* exit_code) {
  if (error == 0) return true;
  *exit_code = IoStop(error, site, file.Name());
  return false;
}
