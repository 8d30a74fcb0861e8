// Measures the board's feed against the floor, a bare read of the log with one memchr a
// block for a Ctrl-Z (the least an exact reader of a DOS text must do), in the same run, on logs of
// the generator's shape (one upload in five transfers):
//   - the feed's read of the log in this process (a cold ReadNewestTransfers) against the
//     floor read the same way, median of paired reads;
//   - whole programs: the list (kvz-xfer), the feed (kvz-xfer-watch --print-feed) and the
//     floor as a program of its own (feed_bench --floor), median of paired runs;
//   - the watcher's append -> feed: one line appended to the log, the time to the page and to
//     the feed in place, median of 20 appends with no quiet period;
//   - the feed with a DIR file of 10 MB that it takes each upload's description from,
//     against the feed without, median of paired runs of --print-feed.
// It prints the figures as a Markdown table.
//
//   feed_bench KVZ-XFER-WATCH KVZ-XFER [--lines 10000,100000,1000000,10000000] [--runs 11]
//   feed_bench --floor FILE   (the floor, as a program of its own)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_board.h"
#include "web/newest_transfers.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string folder;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The floor: every byte read once in the feed's block size, each block searched once for a
// Ctrl-Z by memchr, which ends the text; no work a line, as the list does none.
long FloorRead(const char* path) {
  alignas(4096) static uint8_t block[256 * 1024];
  int fd = open(path, O_RDONLY);
  long bytes = 0;
  for (ssize_t got; fd >= 0 && (got = read(fd, block, sizeof block)) > 0;) {
    const void* stop = std::memchr(block, 0x1A, static_cast<size_t>(got));
    bytes += stop != nullptr ? static_cast<const uint8_t*>(stop) - block : got;
    if (stop != nullptr) break;
  }
  if (fd >= 0) close(fd);
  return bytes;
}

void Write(const std::string& name, const std::string& bytes, bool append = false) {
  WriteIn(folder, name, bytes, append);
}

// A log of `lines` lines, one upload in five, as bench/generated_log.h makes them; read
// through once, so that every run starts from the page cache.
void WriteLog(long lines) {
  static const char* kUsers[] = {"JOHN DOE", "MARY SMITH", "ERIK LARSSON", "SYSOP", "ANNA KOVACS"};
  static const char* kFiles[] = {"GAME.ZIP", "PKZ204G.EXE", "TELIX351.ZIP", "DOOM19S.ZIP",
                                 "NEWS0896.TXT"};
  std::ofstream out(folder + "DOWNLOAD.TXT", std::ios::binary | std::ios::trunc);
  std::string chunk;
  for (long i = 0; i < lines; ++i) {
    char line[128];
    int n = std::snprintf(line, sizeof line, "%s,%s,%02ld-%02ld-96,%02ld:%02ld,%s,Z,%ld,%ld\r\n",
                          i % 5 == 0 ? "(U)" : "(D)", kUsers[i % 5], 1 + i % 12, 1 + i % 28, i % 24,
                          i % 60, kFiles[(i / 5) % 5], i % 3, 900 + i % 2500);
    chunk.append(line, static_cast<size_t>(n));
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  out.close();
  FloorRead((folder + "DOWNLOAD.TXT").c_str());
}

// Runs a program with its output thrown away; its time in ms.
double RunMs(const std::vector<std::string>& command) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", command[0].c_str());
    std::exit(1);
  }
  return Ms(start);
}

void WaitFor(const std::string& name, const std::string& user) {
  WaitForUserIn(folder, name, user);
}

struct AppendFigures {
  double to_page, to_feed;
};

// Appends one line at a time to the log beside a running watcher: the median times from the
// append's close to the page and to the feed in place.
AppendFigures MeasureAppends(const std::string& watcher, int appends) {
  std::filesystem::remove(folder + "transfers.xml");
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    setenv("KVZ_WATCH_QUIET_MS", "0", 1);
    execl(watcher.c_str(), watcher.c_str(), "--page", (folder + "transfers.html").c_str(), "--feed",
          (folder + "transfers.xml").c_str(), folder.c_str(), nullptr);
    _exit(127);
  }
  WaitFor("transfers.xml", "JOHN DOE");
  std::vector<double> to_page, to_feed;
  for (int n = 0; n < appends; ++n) {
    std::string user = "NEW " + std::to_string(n);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Write("DOWNLOAD.TXT", "(U)," + user + ",12-22-26,21:05,NEW.ZIP,Z,0,900\r\n", true);
    auto closed = Clock::now();
    WaitFor("transfers.html", user);
    to_page.push_back(Ms(closed));
    WaitFor("transfers.xml", user);
    to_feed.push_back(Ms(closed));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return {Median(to_page), Median(to_feed)};
}

// A DIR file of about 10 MB, 100,000 files, as a board's upload DIR file grows; the file the
// appends name (NEW.ZIP) is its last.
std::string WriteDirFile() {
  std::string bytes;
  char line[160];
  for (int n = 0; n <= 100000; ++n) {
    char name[16] = "NEW.ZIP";
    if (n < 100000) std::snprintf(name, sizeof name, "F%d.ZIP", n);
    // One file in four has a second line of description: about 100 bytes a file.
    int length =
        std::snprintf(line, sizeof line,
                      "%-12s%9d  12-22-26  A file of the board, number %d, uploaded by a caller%s",
                      name, 1000 + n, n,
                      n % 4 == 0 ? "\r\n                               | its second "
                                   "line\r\n"
                                 : "\r\n");
    bytes.append(line, static_cast<size_t>(length));
  }
  Write("UPLOAD.DIR", bytes);
  return folder + "UPLOAD.DIR";
}

std::vector<long> Sizes(const char* text) {
  std::vector<long> sizes;
  for (const char* at = text; *at != '\0';) {
    char* end = nullptr;
    sizes.push_back(std::strtol(at, &end, 10));
    at = *end == ',' ? end + 1 : end;
  }
  return sizes;
}

const char* Option(int argc, char** argv, const char* name, const char* fallback) {
  for (int i = 3; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return argv[i + 1];
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--floor") return FloorRead(argv[2]) >= 0 ? 0 : 1;
  if (argc < 3) {
    std::fprintf(stderr, "usage: feed_bench KVZ-XFER-WATCH KVZ-XFER [--lines N,N] [--runs N]\n");
    return 2;
  }
  const std::string watcher = std::filesystem::absolute(argv[1]).string();
  const std::string list = std::filesystem::absolute(argv[2]).string();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<long> sizes = Sizes(Option(argc, argv, "--lines", "10000,100000,1000000,10000000"));
  const int runs = std::atoi(Option(argc, argv, "--runs", "11"));
  folder = MakeBenchBoard("/tmp/kvz-feed-bench-XXXXXX");
  setenv("PCBDAT", (folder + "PCBOARD.DAT").c_str(), 1);
  const std::string log = folder + "DOWNLOAD.TXT";

  std::printf(
      "| log | floor: read | feed's read (in process) | floor as a program | list (kvz-xfer) | "
      "feed (--print-feed) | watcher: append -> page | append -> feed |\n"
      "|---|---|---|---|---|---|---|---|\n");
  for (long lines : sizes) {
    WriteLog(lines);
    std::vector<double> floor, feed, floor_run, list_run, feed_run;
    for (int run = 0; run < runs; ++run) {
      auto start = Clock::now();
      FloorRead(log.c_str());
      floor.push_back(Ms(start));
      start = Clock::now();
      std::vector<LoggedTransfer> newest;
      ReadNewestTransfers(log, false, 50, &newest);
      feed.push_back(Ms(start));
      floor_run.push_back(RunMs({self, "--floor", log}));
      list_run.push_back(RunMs({list, folder}));
      feed_run.push_back(RunMs({watcher, "--print-feed", folder}));
    }
    AppendFigures appends = MeasureAppends(watcher, 20);
    double f = Median(floor), fr = Median(floor_run);
    std::printf(
        "| %ld lines | %.2f ms | %.2f ms (%.2fx) | %.2f ms | %.2f ms (%.2fx) | %.2f ms (%.2fx) | "
        "%.2f ms | %.2f ms (%.2f ms after the page) |\n",
        lines, f, Median(feed), Median(feed) / f, fr, Median(list_run), Median(list_run) / fr,
        Median(feed_run), Median(feed_run) / fr, appends.to_page, appends.to_feed,
        appends.to_feed - appends.to_page);
    std::fflush(stdout);
  }
  // The feed with each upload's description from a DIR file of 10 MB, on the last log:
  // --print-feed with and without it, paired runs.
  const std::string dir_file = WriteDirFile();
  std::vector<double> plain, described;
  for (int run = 0; run < runs; ++run) {
    unsetenv("DIR_FILES");
    plain.push_back(RunMs({watcher, "--print-feed", folder}));
    setenv("DIR_FILES", dir_file.c_str(), 1);
    described.push_back(RunMs({watcher, "--print-feed", folder}));
  }
  unsetenv("DIR_FILES");
  std::printf(
      "\nwith DIR_FILES= a DIR file of %.1f MB (100,001 files): the feed (--print-feed) %.2f ms, "
      "without %.2f ms: %.2f ms more\n",
      static_cast<double>(std::filesystem::file_size(dir_file)) / 1e6, Median(described),
      Median(plain), Median(described) - Median(plain));
  std::filesystem::remove_all(folder);
}
