#pragma once

#include "host/command_line.h"

namespace host {

/// Splits a command tail in place into runs of characters above code 32, with no quoting, as
/// the hosts that keep one tail (Windows, DOS) do; gives their number.
inline int SplitCommandTail(char* tail, const char* (&arguments)[kMaxArguments]) {
  int count = 0;
  for (char* at = tail; *at != '\0';) {
    if (static_cast<unsigned char>(*at) <= ' ') {
      *at++ = '\0';
      continue;
    }
    if (count < kMaxArguments) arguments[count] = at;
    ++count;
    while (static_cast<unsigned char>(*at) > ' ') ++at;
  }
  return count;
}

}  // namespace host
