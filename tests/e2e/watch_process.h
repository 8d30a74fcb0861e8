#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/run_binary.h"

namespace e2e {

/// The quiet period the tests give the watcher, in milliseconds.
constexpr int kQuietMs = 100;

/// A running kvz-xfer-watch whose screen the test reads as it comes.
class WatchProcess {
 public:
  /// Starts the watcher (or `program`) on `base_dir` with `environment`, the `options`
  /// before BaseDir and a short quiet period (or `quiet_ms`).
  WatchProcess(const std::string& base_dir, Environment environment,
               std::vector<std::string> options = {}, int quiet_ms = kQuietMs,
               const std::string& program = WatcherPath());
  ~WatchProcess();
  WatchProcess(const WatchProcess&) = delete;
  WatchProcess& operator=(const WatchProcess&) = delete;

  /// Waits until `count` builds have been reported in all; false after `limit`.
  bool WaitForBuilds(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// Waits until the screen holds `text` `count` times; false when `limit` passed first.
  bool WaitForText(const std::string& text, int count,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));
  /// Reads the screen for `wait` and gives the number of builds reported so far.
  int BuildsAfter(std::chrono::milliseconds wait);
  /// Sends SIGTERM and collects the end; `err` holds the whole screen.
  RunResult Stop();
  /// What the watcher has shown so far.
  const std::string& screen() const { return screen_; }
  /// The watcher's process id.
  int pid() const { return started_.pid; }

 private:
  int Builds() const;
  void Read(int timeout_ms);

  Started started_;
  std::string screen_;
};

}  // namespace e2e
