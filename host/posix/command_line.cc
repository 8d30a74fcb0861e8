/*
 * Copies the arguments after the program's name; a returned count above kMaxArguments tells the
 * caller that some were left out.
 */
#include "host/command_line.h"

namespace host {

int CommandLineArguments(int argc, char** argv, const char* (&arguments)[kMaxArguments]) {
  int count = argc - 1;
  for (int i = 0; i < count && i < kMaxArguments; ++i) arguments[i] = argv[i + 1];
  return count;
}

}  // namespace host
