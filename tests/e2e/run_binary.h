#pragma once

#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace e2e {

/// What one run of the program showed.
struct RunResult {
  int exit_code = -1;  ///< the exit code, or 128 + the signal that ended it
  std::string out;     ///< standard output
  std::string err;     ///< standard error: the screen
};

/// A run's environment: `NAME=value` entries; PATH is always passed on.
using Environment = std::vector<std::string>;

/// Limits set on the child before it starts.
struct RunOptions {
  long file_size_limit = -1;  ///< bytes one file may grow to, or -1 for no limit
  int user = -1;              ///< run as this user id (and group), or -1 to stay
  std::string program;        ///< the binary, or empty for BinaryPath()
};

/// The program under test: KVZ_BINARY when set, else the one this build made.
std::string BinaryPath();
/// The test build with the fault hook: KVZ_FAULTY_BINARY when set, else this build's.
std::string FaultyBinaryPath();

/// The watcher under test: KVZ_WATCH_BINARY when set, else the one this build made.
std::string WatcherPath();
/// The watcher's test build: KVZ_WATCH_FAULTY_BINARY when set, else this build's.
std::string FaultyWatcherPath();

/// The viewer under test: KVZ_VIEW_BINARY when set, else the one this build made.
std::string ViewerPath();

/// True when the program under test is a Windows build (KVZ_TARGET=windows), run through
/// the command in KVZ_RUNNER (for example wine).
bool TestingWindowsBuild();

/// Skips a test of POSIX behaviour (terminals, signals, users, file-size limits) when the
/// program under test is a Windows build.
#define SKIP_FOR_WINDOWS_BUILD(why) \
  if (::e2e::TestingWindowsBuild()) GTEST_SKIP() << "POSIX host only: " << why

/// A started program whose output is still to be collected.
struct Started {
  int pid = -1;
  int out_fd = -1;
  int err_fd = -1;
};

/// Starts the program with `arguments` and nothing else in its environment but `environment`.
Started Start(const std::vector<std::string>& arguments, const Environment& environment,
              const RunOptions& options = {});
/// Collects the output of a started program and waits for its end.
RunResult Finish(Started& started);

/// Runs the program with `arguments` and nothing else in its environment but `environment`.
RunResult Run(const std::vector<std::string>& arguments, const Environment& environment,
              const RunOptions& options = {});

/// Runs the program on a pseudo-terminal; the screen's bytes come back in `err`.
RunResult RunOnTerminal(const std::vector<std::string>& arguments, const Environment& environment);

/// The calls a test build's log ("fault-call N name" lines, with LF or CR LF) names, in order.
std::vector<std::string> FaultCallNames(const std::string& log);

/// The bytes of a file, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
/// Writes `bytes` to `path`, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
/// Appends `bytes` to `path`, as a board appends a line to its log; closed on return.
void AppendFile(const std::string& path, const std::string& bytes);
/// The names in a folder, sorted.
std::vector<std::string> ListFolder(const std::string& path);
/// Runs a shell command; true when it exits with 0.
bool Shell(const std::string& command);
/// What a shell command writes to standard output.
std::string ShellOutput(const std::string& command);

using ::TempFolder;

}  // namespace e2e
