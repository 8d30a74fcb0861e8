#pragma once

#include <cstddef>
#include <cstring>

// The pieces the temporary names are put together from.
namespace replace {

/// Copies `length` bytes of `text` to `*at`, if they fit before `end`.
inline bool Append(char** at, const char* end, const char* text, size_t length) {
  if (static_cast<size_t>(end - *at) < length) return false;
  std::memcpy(*at, text, length);
  *at += length;
  return true;
}

}  // namespace replace
