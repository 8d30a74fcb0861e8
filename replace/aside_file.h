#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"

// A file written aside and put in place of its target in one step when it is complete, so
// that at every moment the target's name holds a whole file: the old one or the new one.
namespace replace {

/// The file beside the target, from its creation to its commit.
class AsideFile {
 public:
  /// Starts a file to replace `target`, a host name, once what a stopped run left beside it
  /// is settled: `scratch` of `size` bytes is free for the look at the drive meanwhile.
  int Open(const char* target, uint8_t* scratch, size_t size);
  /// Writes every byte.
  int Write(const uint8_t* bytes, size_t count);
  /// Forces what was written to the disk and moves it over the target, its folder forced too.
  int Commit();
  /// Gives the file up: the target stays as it was, and nothing is left.
  void Abandon();

 private:
  int CreateNamed();
  int NameTemporaryFile();

  host::FileHandle handle_ = -1;
  uint64_t written_ = 0;  // the bytes written so far
  bool unnamed_ = false;  // written into a file that gets its name only when complete
  char temporary_name_[host::kMaxTemporaryName] = {};
  char target_name_[host::kMaxHostName] = {};
};

}  // namespace replace
