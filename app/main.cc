/*
 * Collects the command-line arguments and hands them to RunProgram, which does not return.
 */
#include "app/run.h"
#include "host/command_line.h"

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  int count = host::CommandLineArguments(argc, argv, arguments);
  RunProgram(count, arguments);
}
