/*
 * Builds and recognises the short temporary names, which are placed in the folder of a given file.
 * Formatting fills the digits into the pattern and hands the result to NameInFolderOf, which joins
 * it to the prefix that FolderLength measures. Recognising compares a name with the same pattern,
 * character by character.
 */
#include "host/temporary_name.h"

#include <cstring>

namespace host {
namespace {

const char kDigits[] = "0123456789ABCDEF";

bool IsOneOf(char c, const char* set) {
  while (*set != '\0' && *set != c) ++set;
  return *set != '\0';
}

// Copies `text` to `*at`, if it fits before `end`.
bool Append(char** at, const char* end, const char* text, size_t length) {
  if (static_cast<size_t>(end - *at) < length) return false;
  std::memcpy(*at, text, length);
  *at += length;
  return true;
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
  // The + 1 copies the terminating zero too, so a result of true means a complete string.
  return Append(&at, end, beside, FolderLength(beside, separators)) &&
         Append(&at, end, file_name, std::strlen(file_name) + 1);
}

bool FormatShortTemporaryName(const char* target, const char* separators, uint32_t draw, char* name,
                              size_t size) {
  char file_name[sizeof kShortTemporaryPattern];
  std::memcpy(file_name, kShortTemporaryPattern, sizeof file_name);
  // Fills positions 7 down to 3, which must match the question marks in the pattern: 0x0A1B2 gives
  // "0A1B2". Bits above the lowest 20 are dropped.
  for (int i = 7; i >= 3; --i, draw >>= 4) file_name[i] = kDigits[draw & 0xF];
  return NameInFolderOf(target, separators, file_name, name, size);
}

bool IsShortTemporaryName(const char* file_name) {
  if (std::strlen(file_name) != sizeof kShortTemporaryPattern - 1) return false;
  for (size_t i = 0; kShortTemporaryPattern[i] != '\0'; ++i) {
    char wanted = kShortTemporaryPattern[i];
    if (wanted == '?' ? !IsHexDigit(file_name[i]) : file_name[i] != wanted) return false;
  }
  return true;
}

}  // namespace host
