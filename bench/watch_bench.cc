// Measures kvz-xfer-watch on a typical board in a temporary folder: the time from the close
// of an append to the new list in place, to the new web page in place and to the new feed in
// place (median and 95th percentile over 100 appends, also less the quiet period), the same
// on a log of a million lines, the bytes one making of the feed reads of that log, the CPU
// ticks it uses while idle, and its peak resident memory after the first build and after
// 30,000 builds (each with its page and its feed).
//
//   watch_bench KVZ-XFER-WATCH [--appends 100] [--idle-seconds 60] [--builds 30000]
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_board.h"
#include "tests/process_time.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kQuietMs = 200;

std::string folder;

void Write(const std::string& name, const std::string& bytes, bool append = false) {
  WriteIn(folder, name, bytes, append);
}

std::string Entry(const std::string& user) {
  return "(U)," + user + ",12-22-26,21:05,FILE.ZIP,Z,0,900\r\n";
}
std::string User(long n) { return "USER " + std::to_string(n); }

void WaitFor(const std::string& name, const std::string& user) {
  WaitForUserIn(folder, name, user);
}

// A field of /proc/PID/status, in kB.
long StatusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

// Starts the watcher with its page and its feed, or with `option` (--print-feed) alone.
pid_t StartWatcher(const std::string& watcher, long quiet_ms, const char* option = nullptr) {
  std::fflush(stdout);  // else the child would print it again
  pid_t pid = fork();
  if (pid == 0) {
    if (freopen("/dev/null", "w", stderr) == nullptr ||
        freopen("/dev/null", "w", stdout) == nullptr)
      _exit(127);
    setenv("PCBDAT", (folder + "PCBOARD.DAT").c_str(), 1);
    setenv("KVZ_WATCH_QUIET_MS", std::to_string(quiet_ms).c_str(), 1);
    setenv("PAGE", (folder + "transfers.html").c_str(), 1);
    setenv("FEED", (folder + "transfers.xml").c_str(), 1);
    if (option != nullptr) execl(watcher.c_str(), watcher.c_str(), option, folder.c_str(), nullptr);
    execl(watcher.c_str(), watcher.c_str(), folder.c_str(), nullptr);
    _exit(127);
  }
  return pid;
}

void StopWatcher(pid_t pid) {
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

// A field of /proc/PID/io.
long long IoField(pid_t pid, const std::string& field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1);
  }
  return -1;
}

// The bytes that one --print-feed reads in all, looked at once it has ended and before it
// is reaped.
long long BytesOneFeedReads(const std::string& watcher) {
  pid_t pid = StartWatcher(watcher, 0, "--print-feed");
  siginfo_t info;
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  long long bytes = IoField(pid, "rchar");
  waitpid(pid, nullptr, 0);
  return bytes;
}

// A log of `lines` uploads; the board's own file names it.
void WriteLog(long lines) {
  std::string log;
  for (long n = 1; n <= lines; ++n) log += Entry("OLD " + std::to_string(n));
  Write("DOWNLOAD.TXT", log);
}

// The time from each append's close to the list, the page and the feed in place.
void MeasureLatency(const std::string& watcher, long appends, const std::string& log_size) {
  std::filesystem::remove(folder + "transfers.xml");
  pid_t pid = StartWatcher(watcher, kQuietMs);
  WaitFor("transfers.xml", "OLD");
  std::vector<double> latencies[3];
  const char* const files[3] = {"xfers.pcb", "transfers.html", "transfers.xml"};
  for (long n = 1; n <= appends; ++n) {
    Write("DOWNLOAD.TXT", Entry(User(n)), true);  // closed when this returns
    auto closed = Clock::now();
    for (int file = 0; file < 3; ++file) {
      WaitFor(files[file], User(n));
      latencies[file].push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - closed).count());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  StopWatcher(pid);
  const char* const names[3] = {"list", "page", "feed"};
  for (int file = 0; file < 3; ++file) {
    double median = Percentile(latencies[file], 0.5), p95 = Percentile(latencies[file], 0.95);
    std::printf(
        "%s, append to %s in place, %ld appends: median %.1f ms, p95 %.1f ms; "
        "less the %ld ms quiet period: median %.1f ms, p95 %.1f ms\n",
        log_size.c_str(), names[file], appends, median, p95, kQuietMs, median - kQuietMs,
        p95 - kQuietMs);
  }
  std::fflush(stdout);
}

long Option(int argc, char** argv, const char* name, long fallback) {
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == name) return std::atol(argv[i + 1]);
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: watch_bench KVZ-XFER-WATCH [--appends N] [--idle-seconds S] [--builds N]\n");
    return 2;
  }
  const std::string watcher = std::filesystem::absolute(argv[1]).string();
  const long appends = Option(argc, argv, "--appends", 100);
  const long idle_seconds = Option(argc, argv, "--idle-seconds", 60);
  const long builds = Option(argc, argv, "--builds", 30000);
  folder = MakeBenchBoard("/tmp/kvz-watch-bench-XXXXXX");

  // Latency, with the default quiet period, to the list, the page and the feed: on a typical
  // log, then on one of a million uploads, where a build reads the log twice (the run to find
  // its end, the feed once through, every line a transfer to check).
  WriteLog(1000);
  MeasureLatency(watcher, appends, "1,000-line log");
  constexpr long kLongLog = 1000000;
  WriteLog(kLongLog);
  MeasureLatency(watcher, appends, "1,000,000-line log");
  long long log_bytes = static_cast<long long>(std::filesystem::file_size(folder + "DOWNLOAD.TXT"));
  long long read = BytesOneFeedReads(watcher);
  std::printf(
      "one making of the feed reads %lld bytes in all, of a log of %lld bytes: %.3f reads\n", read,
      log_bytes, static_cast<double>(read) / static_cast<double>(log_bytes));
  WriteLog(1000);

  // Idle.
  pid_t pid = StartWatcher(watcher, kQuietMs);
  WaitFor("transfers.xml", "OLD");
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
  std::fflush(stdout);
  std::printf("CPU ticks used in %ld s idle: %ld\n", idle_seconds, CpuTicks(pid) - before);
  StopWatcher(pid);

  // Memory over many builds, with no quiet period so that each append is one build.
  std::filesystem::remove(folder + "xfers.pcb");
  std::filesystem::remove(folder + "transfers.html");
  std::filesystem::remove(folder + "transfers.xml");
  pid = StartWatcher(watcher, 0);
  // The feed is written after the list and the page: once it shows the entry, the build is
  // done.
  WaitFor("transfers.xml", "OLD 1000");
  long first = StatusKib(pid, "VmHWM");
  for (long n = 1; n <= builds; ++n) {
    Write("DOWNLOAD.TXT", Entry(User(appends + n)), true);
    WaitFor("transfers.xml", User(appends + n));
  }
  std::printf("peak resident memory: %ld KiB after the first build, %ld KiB after %ld more\n",
              first, StatusKib(pid, "VmHWM"), builds);
  StopWatcher(pid);
  std::filesystem::remove_all(folder);
}
