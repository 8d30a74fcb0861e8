// Times complete runs of kvz-xfer against `wc -l` and against a bare scan (reading every
// byte once, looking for a Ctrl-Z: the least an exact reader must do) on the same generated
// transfer logs, in the same session, and reports medians, the ratios and kvz-xfer's peak
// resident memory.
//
//   full_run_bench KVZ-XFER [--sizes 10M,100M,1G] [--runs 7]
//   full_run_bench --bare-scan FILE   (the floor, as a process of its own)
//
// The logs are generated in a temporary folder and deleted afterwards.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/generated_log.h"

namespace {

struct Sample {
  double seconds;
  long peak_kib;
};

// Runs a command with its output thrown away; the peak memory is the child's own.
Sample RunOnce(const std::vector<std::string>& command, const std::string& pcbdat) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    setenv("PCBDAT", pcbdat.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", command[0].c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long long ParseSize(const std::string& text) {
  long long value = std::stoll(text);
  char unit = text.back();
  if (unit == 'K') value <<= 10;
  if (unit == 'M') value *= 1000 * 1000;
  if (unit == 'G') value <<= 30;
  return value;
}

// Reads `name` once in page-aligned 256 KiB blocks until a Ctrl-Z or its end.
int BareScan(const char* name) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return 1;
  alignas(4096) static char block[256 * 1024];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
    if (std::memchr(block, 26, static_cast<size_t>(got)) != nullptr) break;
  }
  close(fd);
  return 0;
}

void WriteBoard(const std::string& dir) {
  std::ofstream dat(dir + "PCBOARD.DAT", std::ios::binary);
  for (int line = 1; line <= 45; ++line) dat << "LINE " << line << "\r\n";
  dat << dir << "DOWNLOAD.TXT\r\n";
  std::ofstream(dir + "KVZ-XFER.CFG", std::ios::binary) << "10\r\ndownload\r\nupload\r\n";
  std::ofstream tpl(dir + "kvz-xfer.pcb", std::ios::binary);
  tpl << "@X1F  The last ten transfers\r\n";
  for (int row = 0; row < 10; ++row) tpl << "%DIR% %USER% %DATE% %TIME% %FILE%\r\n";
  tpl << "@X07\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--bare-scan") return BareScan(argv[2]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: full_run_bench KVZ-XFER [--sizes 10M,100M,1G] [--runs 7]\n");
    return 2;
  }
  std::string binary = std::filesystem::absolute(argv[1]).string();
  std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::string sizes = "10M,100M,1G";
  int runs = 7;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--sizes") sizes = argv[i + 1];
    if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
  }
  std::string dir = (std::filesystem::temp_directory_path() / "kvz-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  dir += "/";
  WriteBoard(dir);
  std::printf("%-8s %11s %11s %11s %9s %10s %12s %11s\n", "log", "wc -l (ms)", "scan (ms)",
              "kvz (ms)", "kvz/wc", "kvz/scan", "kvz peak KiB", "kvz ns/KiB");
  for (size_t start = 0; start < sizes.size();) {
    size_t comma = sizes.find(',', start);
    std::string size_text = sizes.substr(start, comma == std::string::npos ? comma : comma - start);
    start = comma == std::string::npos ? sizes.size() : comma + 1;
    long long bytes = ParseSize(size_text);
    WriteTransferLog(dir + "DOWNLOAD.TXT", bytes);
    std::vector<std::string> wc = {"wc", "-l", dir + "DOWNLOAD.TXT"};
    std::vector<std::string> scan = {self, "--bare-scan", dir + "DOWNLOAD.TXT"};
    std::vector<std::string> kvz = {binary, dir};
    RunOnce(wc, dir + "PCBOARD.DAT");  // all read the log from the page cache
    RunOnce(scan, dir + "PCBOARD.DAT");
    RunOnce(kvz, dir + "PCBOARD.DAT");
    std::vector<double> wc_times;
    std::vector<double> scan_times;
    std::vector<double> kvz_times;
    long peak = 0;
    for (int run = 0; run < runs; ++run) {
      wc_times.push_back(RunOnce(wc, dir + "PCBOARD.DAT").seconds);
      scan_times.push_back(RunOnce(scan, dir + "PCBOARD.DAT").seconds);
      Sample sample = RunOnce(kvz, dir + "PCBOARD.DAT");
      kvz_times.push_back(sample.seconds);
      peak = std::max(peak, sample.peak_kib);
    }
    double wc_median = Median(wc_times);
    double scan_median = Median(scan_times);
    double kvz_median = Median(kvz_times);
    std::printf("%-8s %11.2f %11.2f %11.2f %9.3f %10.3f %12ld %11.1f\n", size_text.c_str(),
                wc_median * 1e3, scan_median * 1e3, kvz_median * 1e3, kvz_median / wc_median,
                kvz_median / scan_median, peak, kvz_median * 1e9 / (bytes / 1024.0));
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
