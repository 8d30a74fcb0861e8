#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "replace/aside_file.h"
#include "text/bounded_string.h"

/// A file written aside and put in place of its target in one step when it is complete
/// (replace::AsideFile), so that at every moment the target's name holds a whole file: the
/// old one or the new one. Writes DOS text lines (CR LF) or bytes as they are, through its
/// block; every operation returns an error number, 0 for success.
class ReplacedFile {
 public:
  /// Writes through `block`, `block_size` bytes that outlive the file.
  ReplacedFile(uint8_t* block, size_t block_size) : buffer_(block), buffer_size_(block_size) {}
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  /// Starts writing `name`: the lines go to a new file beside it, which `Close` moves over
  /// `name` in one step, so a run that fails leaves the old file as it was.
  int OpenWrite(const String255& name);
  /// Writes `text` and CR LF.
  int WriteLine(const String255& text);
  /// Writes `count` bytes as they are, for a file that is no DOS text (a web page).
  int WriteBytes(const uint8_t* bytes, size_t count);
  /// Gives the file up: the target stays as it was, and nothing is left.
  void Abandon();
  /// Stores what is pending and commits the file under its name.
  int Close();

  /// The name the file was opened under.
  const String255& Name() const { return name_; }

 protected:
  // Files are held by their block's owner, never deleted through a ReplacedFile*.
  ~ReplacedFile() = default;

 private:
  int Flush();

  uint8_t* buffer_;
  size_t buffer_size_;
  String255 name_;
  bool open_ = false;
  size_t pending_ = 0;  // bytes in the buffer, not written yet
  replace::AsideFile aside_;
};

/// A ReplacedFile with a block of its own, in the block size the host can hold.
class OutputTextFile : public ReplacedFile {
 public:
  OutputTextFile() : ReplacedFile(block_, host::kWriteBlockSize) {}

 private:
  alignas(host::kBlockAlignment) uint8_t block_[host::kWriteBlockSize];
};
static_assert(host::kWriteBlockSize >= 255 + 2, "WriteLine needs room for a line and its end");
