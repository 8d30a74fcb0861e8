// Measures kvz-xfer-watch on a typical board in a temporary folder: the time from the close
// of an append to the new list in place and to the new web page in place (median and 95th
// percentile over 100 appends, also less the quiet period), the CPU ticks it uses while
// idle, and its peak resident memory after the first build and after 10,000 builds (each
// with its page).
//
//   watch_bench KVZ-XFER-WATCH [--appends 100] [--idle-seconds 60] [--builds 10000]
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

#include "tests/process_time.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kQuietMs = 200;

std::string folder;

void Write(const std::string& name, const std::string& bytes, bool append = false) {
  std::ofstream out(folder + name, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << bytes;
}

std::string Read(const std::string& name) {
  std::ifstream in(folder + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Entry(const std::string& user) {
  return "(U)," + user + ",12-22-26,21:05,FILE.ZIP,Z,0,900\r\n";
}
std::string User(long n) { return "USER " + std::to_string(n); }

// Waits until the file `name` shows `user`; it is replaced by a rename, so it is whole.
void WaitFor(const std::string& name, const std::string& user) {
  while (Read(name).find(user + " ") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}
void WaitForList(const std::string& user) { WaitFor("xfers.pcb", user); }

// A field of /proc/PID/status, in kB.
long StatusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

pid_t StartWatcher(const std::string& watcher, long quiet_ms, const std::string& page = "") {
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stderr);
    setenv("PCBDAT", (folder + "PCBOARD.DAT").c_str(), 1);
    setenv("KVZ_WATCH_QUIET_MS", std::to_string(quiet_ms).c_str(), 1);
    if (!page.empty()) setenv("PAGE", page.c_str(), 1);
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
  const long builds = Option(argc, argv, "--builds", 10000);
  char pattern[] = "/tmp/kvz-watch-bench-XXXXXX";
  folder = std::string(mkdtemp(pattern)) + "/";
  std::string dat;
  for (int line = 1; line <= 45; ++line) dat += "LINE " + std::to_string(line) + "\r\n";
  Write("PCBOARD.DAT", dat + folder + "DOWNLOAD.TXT\r\n");
  Write("KVZ-XFER.CFG", "10\r\ndownload\r\nupload\r\n");
  std::string log;
  for (long n = 1; n <= 1000; ++n) log += Entry("OLD " + std::to_string(n));
  Write("DOWNLOAD.TXT", log);
  std::string rows = "@X1F  The last ten transfers\r\n";
  for (int row = 0; row < 10; ++row) rows += "%DIR% %USER% %DATE% %TIME% %FILE%\r\n";
  Write("kvz-xfer.pcb", rows + "@X07\r\n");

  // Latency, with the default quiet period, to the list and to the page it is shown on.
  pid_t pid = StartWatcher(watcher, kQuietMs, folder + "transfers.html");
  WaitFor("transfers.html", "OLD 1000");
  std::vector<double> list_ms, page_ms;
  for (long n = 1; n <= appends; ++n) {
    Write("DOWNLOAD.TXT", Entry(User(n)), true);  // closed when this returns
    auto closed = Clock::now();
    WaitForList(User(n));
    list_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - closed).count());
    WaitFor("transfers.html", User(n));
    page_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - closed).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::fflush(stdout);
  for (auto [what, latency_ms] : {std::pair{"list", &list_ms}, std::pair{"page", &page_ms}}) {
    double median = Percentile(*latency_ms, 0.5), p95 = Percentile(*latency_ms, 0.95);
    std::printf(
        "append to %s in place, %ld appends: median %.1f ms, p95 %.1f ms; "
        "less the %ld ms quiet period: median %.1f ms, p95 %.1f ms\n",
        what, appends, median, p95, kQuietMs, median - kQuietMs, p95 - kQuietMs);
  }

  // Idle.
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
  std::fflush(stdout);
  std::printf("CPU ticks used in %ld s idle: %ld\n", idle_seconds, CpuTicks(pid) - before);
  StopWatcher(pid);

  // Memory over many builds, with no quiet period so that each append is one build.
  std::filesystem::remove(folder + "xfers.pcb");
  std::filesystem::remove(folder + "transfers.html");
  pid = StartWatcher(watcher, 0, folder + "transfers.html");
  // The page is written after the list: once it shows the entry, the build is done.
  WaitFor("transfers.html", User(appends));
  long first = StatusKib(pid, "VmHWM");
  for (long n = 1; n <= builds; ++n) {
    Write("DOWNLOAD.TXT", Entry(User(appends + n)), true);
    WaitFor("transfers.html", User(appends + n));
  }
  std::printf("peak resident memory: %ld KiB after the first build, %ld KiB after %ld more\n",
              first, StatusKib(pid, "VmHWM"), builds);
  StopWatcher(pid);
  std::filesystem::remove_all(folder);
}
