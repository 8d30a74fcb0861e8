#include "app/run.h"
#include "host/command_line.h"

// The one place a run of the compiler ends the process: by returning its exit code.
int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  int count = host::CommandLineArguments(argc, argv, arguments);
  return RunProgram(count, arguments);
}
