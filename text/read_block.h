#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"

/// The bytes of an open file that a reader holds, and where they lie in the file.
struct ReadBlock {
  uint8_t* bytes;
  size_t size;          ///< the room in `bytes`
  uint64_t offset = 0;  ///< the file offset of bytes[0]
  size_t position = 0;  ///< the next byte to read
  size_t filled = 0;    ///< how many bytes hold the file's
};

/// The bytes of a DOS text that stand apart.
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEndOfText = 26;  // Ctrl-Z
