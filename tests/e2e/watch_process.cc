/*
 * Starts the watcher as a child process and gathers its standard error in one growing string,
 * which the waiting methods search for reports. Nothing reads in the background: the screen grows
 * only while a wait or Stop runs. Each wait reads in slices of 20 ms until its condition or time
 * limit is met.
 */
#include "tests/e2e/watch_process.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace e2e {

WatchProcess::WatchProcess(const std::string& base_dir, Environment environment,
                           std::vector<std::string> options, int quiet_ms,
                           const std::string& program) {
  environment.push_back("KVZ_WATCH_QUIET_MS=" + std::to_string(quiet_ms));
  RunOptions run;
  run.program = program;
  options.push_back(base_dir);
  started_ = Start(options, environment, run);
}

WatchProcess::~WatchProcess() {
  // Stop sets the pid to -1, so a watcher that a test has already stopped is not signalled again;
  // kill with -1 would reach every process the user may signal.
  if (started_.pid > 0) Stop();
}

bool WatchProcess::WaitForBuilds(int count, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  // The count is checked before the clock, so builds already read succeed even with a limit of
  // zero.
  while (Builds() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    Read(20);
  }
  return true;
}

bool WatchProcess::WaitForText(const std::string& text, int count,
                               std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int seen = 0;
    for (size_t at = screen_.find(text); at != std::string::npos; at = screen_.find(text, at + 1))
      ++seen;
    if (seen >= count) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    Read(20);
  }
}

int WatchProcess::BuildsAfter(std::chrono::milliseconds wait) {
  auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until) Read(20);
  return Builds();
}

RunResult WatchProcess::Stop() {
  kill(started_.pid, SIGTERM);
  RunResult result = Finish(started_);
  started_.pid = -1;
  // Finish returns only what was still unread, so the part read earlier goes in front.
  result.err = screen_ + result.err;
  return result;
}

int WatchProcess::Builds() const {
  int builds = 0;
  // A build counts whether it succeeded or failed. Searching the whole screen each time also finds
  // a report that arrived split over two reads.
  for (const char* outcome : {": list rebuilt in ", ": kvz-xfer ended with exit code "}) {
    for (size_t at = screen_.find(outcome); at != std::string::npos;
         at = screen_.find(outcome, at + 1)) {
      ++builds;
    }
  }
  return builds;
}

void WatchProcess::Read(int timeout_ms) {
  pollfd wait = {started_.err_fd, POLLIN, 0};
  if (poll(&wait, 1, timeout_ms) <= 0) return;
  char bytes[4096];
  ssize_t got = read(started_.err_fd, bytes, sizeof bytes);
  // At the end of the stream read gives 0 and nothing is added, so the callers rely on their time
  // limits.
  if (got > 0) screen_.append(bytes, static_cast<size_t>(got));
}

}  // namespace e2e
