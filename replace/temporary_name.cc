/*
 * Makes and recognises the names of temporary files that stand in the same folder as their target.
 * A compile-time constant of the host picks the short or the long form, and the name, the search
 * pattern and the check all branch on it, so they must change together. The short form is built by
 * filling in one pattern, which the check then walks again character by character.
 */
#include "replace/temporary_name.h"

#include <cstring>

#include "host/host_calls.h"
#include "host/platform.h"
#include "replace/name_text.h"

namespace replace {
namespace {

const char kDigits[] = "0123456789ABCDEF";

bool IsOneOf(char c, const char* set) {
  while (*set != '\0' && *set != c) ++set;
  return *set != '\0';
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

const char kShortTemporaryPattern[] = "KVZ?????.TMP";

size_t FolderLength(const char* name, const char* separators) {
  size_t length = std::strlen(name);
  while (length > 0 && !IsOneOf(name[length - 1], separators)) --length;
  return length;
}

bool NameInFolderOf(const char* beside, const char* separators, const char* file_name, char* name,
                    size_t size) {
  char* at = name;
  const char* end = name + size;
  // The folder part goes in without a NUL; the extra 1 copies the file name's own, which ends the
  // joined string.
  return Append(&at, end, beside, FolderLength(beside, separators)) &&
         Append(&at, end, file_name, std::strlen(file_name) + 1);
}

bool FormatShortTemporaryName(const char* target, const char* separators, uint32_t draw, char* name,
                              size_t size) {
  char file_name[sizeof kShortTemporaryPattern];
  std::memcpy(file_name, kShortTemporaryPattern, sizeof file_name);
  // Fills the five '?' places from the right, four bits a turn: 0x0A1B2 puts '2' at index 7 and
  // '0' at index 3. Bits above the low 20 are dropped.
  for (int i = 7; i >= 3; --i, draw >>= 4) file_name[i] = kDigits[draw & 0xF];
  return NameInFolderOf(target, separators, file_name, name, size);
}

bool IsShortTemporaryName(const char* file_name) {
  // The exact length, 12, keeps the loop below inside file_name.
  if (std::strlen(file_name) != sizeof kShortTemporaryPattern - 1) return false;
  for (size_t i = 0; kShortTemporaryPattern[i] != '\0'; ++i) {
    char wanted = kShortTemporaryPattern[i];
    if (wanted == '?' ? !IsHexDigit(file_name[i]) : file_name[i] != wanted) return false;
  }
  return true;
}

// The DOS build names its files KVZnnnnn.TMP and links nothing of the long names.
bool TemporaryName(const char* target, int attempt, char* name, size_t size) {
  if constexpr (host::kShortTemporaryNames) {
    return FormatShortTemporaryName(target, host::kNameSeparators,
                                    host::Calls().temporary_draw(attempt), name, size);
  } else {
    return FormatLongTemporaryName(target, host::Calls().process_number(), attempt, name, size);
  }
}

bool TemporaryPattern(const char* target, char* pattern, size_t size) {
  if constexpr (host::kShortTemporaryNames) {
    return NameInFolderOf(target, host::kNameSeparators, kShortTemporaryPattern, pattern, size);
  } else {
    char* at = pattern;
    // The 9 is the eight characters of the suffix and its NUL.
    return Append(&at, pattern + size, target, std::strlen(target)) &&
           Append(&at, pattern + size, ".*-*.tmp", 9);
  }
}

bool IsTemporaryNameOf(const char* file_name, const char* target) {
  if constexpr (host::kShortTemporaryNames) {
    return IsShortTemporaryName(file_name);
  } else {
    return IsLongTemporaryNameOf(file_name, target + FolderLength(target, host::kNameSeparators));
  }
}

}  // namespace replace
