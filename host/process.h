#pragma once

#include <string>
#include <vector>

#include "host/error_numbers.h"  // kProcessLimitReached

// Starting the compiler as a child process.
namespace host {

/// What a finished child showed.
struct ChildResult {
  int exit_code = -1;  ///< its exit code, or 128 + the signal that ended it
  std::string out;     ///< its standard output
  std::string err;     ///< its standard error
};

/// Sets a variable of this process's environment, which every child gets.
void SetEnvironment(const char* name, const char* value);

/// The folder that holds this program's own executable, with a trailing separator.
std::string OwnFolder();
/// The file name of an executable on this host ("kvz-xfer" becomes "kvz-xfer.exe" on Windows).
std::string ExecutableName(const std::string& name);
/// Runs `program` with `arguments` and this process's environment and collects its output.
/// When a stop is requested meanwhile the child is asked to stop too; this still waits for
/// its end.
int RunChild(const std::string& program, const std::vector<std::string>& arguments,
             ChildResult* result);

/// Runs `program` with `arguments` on this process's own standard streams and waits for it.
int RunChildInPlace(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_code);

}  // namespace host
