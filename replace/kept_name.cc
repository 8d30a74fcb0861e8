#include "replace/kept_name.h"

#include <cstring>

namespace replace {

bool KeptName(const char* target, char* kept, size_t size) {
  size_t length = std::strlen(target);
  size_t stem = length;
  for (size_t i = length; i-- > 0;) {
    if (target[i] == '\\' || target[i] == '/' || target[i] == ':') break;
    if (target[i] == '.') {
      stem = i;
      break;
    }
  }
  // The case of the target's extension, so that a DOS drive keeps plain 8.3 names.
  bool lower = false;
  for (size_t i = stem; i < length; ++i) lower = lower || (target[i] >= 'a' && target[i] <= 'z');
  const char* extension = lower ? ".old" : ".OLD";
  if (stem + 5 > size) return false;
  std::memcpy(kept, target, stem);
  std::memcpy(kept + stem, extension, 5);
  return true;
}

}  // namespace replace
