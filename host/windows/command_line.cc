#include "host/command_line.h"

#include <windows.h>

#include <cstring>

#include "host/command_tail.h"

namespace host {
namespace {

char tail_copy[32768];

// Skips the program's name as Windows writes it: in double quotes, or up to a blank.
const char* SkipProgramName(const char* line) {
  if (*line == '"') {
    const char* end = std::strchr(line + 1, '"');
    return end != nullptr ? end + 1 : line + std::strlen(line);
  }
  while (*line != '\0' && static_cast<unsigned char>(*line) > ' ') ++line;
  return line;
}

}  // namespace

int CommandLineArguments(int, char**, const char* (&arguments)[kMaxArguments]) {
  std::strncpy(tail_copy, SkipProgramName(GetCommandLineA()), sizeof tail_copy - 1);
  return SplitCommandTail(tail_copy, arguments);
}

}  // namespace host
