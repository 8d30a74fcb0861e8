#include <cstring>

#include "replace/name_text.h"
#include "replace/temporary_name.h"

// The long temporary names, apart from the short ones so that the DOS build, which uses only
// those, links none of this.
namespace replace {
namespace {

bool AppendDecimal(char** at, const char* end, unsigned long value) {
  char digits[24];
  size_t count = 0;
  do digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  return Append(at, end, digits + sizeof digits - count, count);
}

// Skips one or more decimal digits: null when there is none.
const char* SkipDigits(const char* at) {
  const char* start = at;
  while (*at >= '0' && *at <= '9') ++at;
  return at == start ? nullptr : at;
}

}  // namespace

bool FormatLongTemporaryName(const char* target, unsigned long process, int attempt, char* name,
                             size_t size) {
  char* at = name;
  const char* end = name + size;
  return attempt >= 0 && Append(&at, end, target, std::strlen(target)) &&
         Append(&at, end, ".", 1) && AppendDecimal(&at, end, process) && Append(&at, end, "-", 1) &&
         AppendDecimal(&at, end, static_cast<unsigned long>(attempt)) &&
         Append(&at, end, ".tmp", 5);
}

bool IsLongTemporaryNameOf(const char* file_name, const char* target_file) {
  size_t length = std::strlen(target_file);
  if (std::strlen(file_name) <= length || std::memcmp(file_name, target_file, length) != 0 ||
      file_name[length] != '.') {
    return false;
  }
  const char* at = SkipDigits(file_name + length + 1);
  if (at == nullptr || *at++ != '-') return false;
  at = SkipDigits(at);
  return at != nullptr && std::strcmp(at, ".tmp") == 0;
}

}  // namespace replace
