#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

const std::vector<std::string> kBoardFiles = {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT",
                                              "kvz-xfer.pcb", "xfers.pcb"};
const char kOldList[] = "the list of the previous run\r\n";

RunOptions Faulty() {
  RunOptions options;
  options.program = FaultyBinaryPath();
  return options;
}

// A board whose log and list each need several reads and writes.
void SetUpBigBoard(Board& board) {
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig("10\r\nD\r\nU\r\n");
  board.SetLog(NumberedLog(1, 3000));
  std::string rows;
  for (int i = 0; i < 3000; ++i) rows += "%DIR% %USER% %FILE% a row of the list\r\n";
  board.SetTemplate(rows);
  board.SetOldList(kOldList);
}

// A board as the sweep runs it: the environment, the list's name on disk and every file.
struct SweptBoard {
  Board board;
  Environment environment = board.BoardEnvironment();
  std::string list = "xfers.pcb";
  std::vector<std::string> files = kBoardFiles;
};

// The host file calls of one complete run, in order.
std::vector<std::string> FileCalls(const Board& board, const Environment& environment) {
  Environment logging = environment;
  logging.push_back("KVZ_FAULT_LOG=1");
  RunResult result = e2e::Run({board.dir()}, logging, Faulty());
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  return FaultCallNames(result.err);
}
std::vector<std::string> FileCalls(const Board& board) {
  return FileCalls(board, board.BoardEnvironment());
}

// What a failing call of each kind gives: the error number (0 for a call whose failure only
// costs a clean-up), and whether the new list is in place already (the folder is flushed
// after the rename).
struct Failure {
  int number;
  bool list_replaced = false;
};
const std::map<std::string, Failure> kFailures = {{"lstat", {5}},
                                                  {"opendir", {5}},
                                                  {"readdir", {100}},
                                                  {"open", {5}},
                                                  {"fstat", {100}},
                                                  {"read", {100}},
                                                  {"pread", {100}},
                                                  {"create", {5}},
                                                  {"create-unnamed", {5}},
                                                  {"write", {101}},
                                                  {"fsync", {101}},
                                                  {"link", {101}},
                                                  {"close", {101}},
                                                  {"rename", {5}},
                                                  {"statfs", {101}},
                                                  {"look", {0, true}},
                                                  {"lock", {0, true}},
                                                  {"opendir-left", {0, true}},
                                                  {"find-left", {0, true}},
                                                  {"open-folder", {101, true}},
                                                  {"fsync-folder", {101, true}}};
const std::set<std::string> kLookups = {"lstat", "opendir", "readdir"};

// Makes the 1st, 2nd, 3rd ... file call of a complete run fail until a run gets through.
void SweepEveryFailingCall(SweptBoard& swept, const std::set<std::string>& expected_kinds) {
  const Board& board = swept.board;
  std::vector<std::string> calls = FileCalls(board, swept.environment);
  const std::string good_list = ReadFile(board.Path(swept.list));
  EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()), expected_kinds);
  int opens = 0;
  for (size_t n = 1; n <= calls.size() + 1; ++n) {
    WriteFile(board.Path(swept.list), kOldList);
    Environment environment = swept.environment;
    environment.push_back("KVZ_FAULT_AT=" + std::to_string(n));
    RunResult result = e2e::Run({board.dir()}, environment, Faulty());
    SCOPED_TRACE("call " + std::to_string(n));
    ASSERT_TRUE(board.OnlyFiles(swept.files)) << testing::PrintToString(ListFolder(board.dir()));
    const std::string list = ReadFile(board.Path(swept.list));
    if (n > calls.size()) {
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(list, good_list);
      break;
    }
    const std::string& call = calls[n - 1];
    SCOPED_TRACE(call);
    // The three files the program checks itself, PCBOARD.DAT, KVZ-XFER.CFG and the log: the
    // lookups of each name, its open and the look at what was opened.
    if (call == "open") ++opens;
    int file = opens + (call == "fstat" || call == "open" ? 0 : 1);
    if ((kLookups.count(call) || call == "open" || call == "fstat") && file <= 3) {
      EXPECT_EQ(result.exit_code, 10);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(list, kOldList);
      continue;
    }
    const Failure& failure = kFailures.at(call);
    // Standard error too: a runner that fails to start the program (wine's loader) says why
    // there, and ends with a code of its own.
    EXPECT_EQ(result.exit_code, failure.number) << result.err;
    EXPECT_EQ(list, failure.list_replaced ? good_list : kOldList);
    if (failure.number == 0) {
      EXPECT_EQ(result.out, "");
      continue;
    }
    // One report line: "Runtime error NNN at SSSS:OOOO." and CR LF.
    char number[4];
    std::snprintf(number, sizeof number, "%03d", result.exit_code);
    ASSERT_EQ(result.out.size(), 33u) << result.out;
    EXPECT_EQ(result.out.substr(0, 18), std::string("Runtime error ") + number + " ");
    EXPECT_EQ(result.out.find_first_not_of("0123456789ABCDEF:", 21), 30u) << result.out;
    EXPECT_EQ(result.out.substr(20, 1) + result.out.substr(25, 1) + result.out.substr(30),
              " :.\r\n");
  }
}

TEST(FaultInjection, EveryFileCallThatFailsEndsCleanly) {
  SweptBoard swept;
  SetUpBigBoard(swept.board);
  SweepEveryFailingCall(
      swept, TestingWindowsBuild()
                 ? std::set<std::string>{"open", "fstat", "pread", "find-left", "create", "write",
                                         "fsync", "close", "rename"}
                 : std::set<std::string>{"lstat", "open", "fstat", "pread", "create-unnamed",
                                         "opendir-left", "look", "lock", "write", "statfs", "fsync",
                                         "link", "close", "rename", "open-folder", "fsync-folder"});
}

// A plant word that no table knows is a slip in a test: the run stops on it and says so,
// and touches nothing, rather than run without the fault the test meant to plant.
TEST(FaultInjection, APlantWordNoTableKnowsFailsTheRun) {
  Board board;
  SetUpBigBoard(board);
  board.SetOldList(kOldList);
  Environment environment = board.BoardEnvironment();
  environment.push_back("KVZ_FAULT_PLANT=skip-file-flush,,skip-folder-flsuh");
  RunResult result = e2e::Run({board.dir()}, environment, Faulty());
  EXPECT_EQ(result.exit_code, 2);
  // After the banner, as the first file call is where the test build sets its table up
  // (Windows ends its lines with CR LF).
  std::string err = result.err;
  std::erase(err, '\r');
  EXPECT_TRUE(
      err.ends_with("--\nKVZ_FAULT_PLANT: no planted fault is called \"skip-folder-flsuh\"\n"))
      << result.err;
  EXPECT_EQ(board.List(), kOldList);
  EXPECT_TRUE(board.OnlyFiles(kBoardFiles));
}

// As a DOS emulator keeps a board: every file in upper case, named in lower case.
TEST(FaultInjection, EveryFailingCallOnDosNamesKeepsOneList) {
  SKIP_FOR_WINDOWS_BUILD("DOS names on a POSIX host");
  SweptBoard swept;
  Board& board = swept.board;
  SetUpBigBoard(board);
  board.SetLogPathLine(board.Path("download.txt"));
  ASSERT_EQ(std::rename(board.Path("kvz-xfer.pcb").c_str(), board.Path("KVZ-XFER.PCB").c_str()), 0);
  ASSERT_EQ(std::rename(board.Path("xfers.pcb").c_str(), board.Path("XFERS.PCB").c_str()), 0);
  swept.environment = {"PCBDAT=" + board.Path("pcboard.dat")};
  swept.list = "XFERS.PCB";
  swept.files = {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "KVZ-XFER.PCB", "XFERS.PCB"};
  SweepEveryFailingCall(swept, {"lstat", "opendir", "readdir", "open", "fstat", "pread",
                                "opendir-left", "look", "lock", "create-unnamed", "write", "statfs",
                                "fsync", "link", "close", "rename", "open-folder", "fsync-folder"});
}

// The careful replace that FAT and exFAT get, here on any folder, from a board with its list
// and from one where a stopped run left the list as xfers.old alone: wherever a call fails, a
// whole list is left as xfers.pcb or, when the run stopped between its renames, as
// xfers.old, and the next run leaves the new list and nothing else.
TEST(FaultInjection, TheReplaceForFatKeepsAWholeListWhereverACallFails) {
  SKIP_FOR_WINDOWS_BUILD("the replace for Linux's FAT");
  Board board;
  SetUpBigBoard(board);
  Environment environment = board.BoardEnvironment();
  environment.push_back("KVZ_FAULT_PLANT=fat");
  auto set_up = [&](bool kept_only) {
    board.SetOldList(kOldList);
    if (kept_only) std::rename(board.Path("xfers.pcb").c_str(), board.Path("xfers.old").c_str());
  };
  std::string good_list;
  for (bool kept_only : {false, true}) {
    set_up(kept_only);
    std::vector<std::string> calls = FileCalls(board, environment);
    if (!kept_only) good_list = board.List();
    EXPECT_EQ(board.List(), good_list);
    const std::set<std::string> whole = {kOldList, good_list};
    for (const char* call : {"look", "rename", "open-moved", "fsync-moved", "unlink", "lock"}) {
      EXPECT_TRUE(kept_only || std::find(calls.begin(), calls.end(), call) != calls.end()) << call;
    }
    for (size_t n = 1; n <= calls.size(); ++n) {
      SCOPED_TRACE((kept_only ? "xfers.old alone, call " : "call ") + std::to_string(n) + " " +
                   calls[n - 1]);
      set_up(kept_only);
      Environment failing = environment;
      failing.push_back("KVZ_FAULT_AT=" + std::to_string(n));
      RunResult result = e2e::Run({board.dir()}, failing, Faulty());
      EXPECT_TRUE(whole.count(board.List()) || whole.count(ReadFile(board.Path("xfers.old"))))
          << result.exit_code;
      EXPECT_TRUE(board.OnlyFiles(kBoardFiles) ||
                  board.OnlyFiles({"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb",
                                   "xfers.pcb", "xfers.old"}) ||
                  board.OnlyFiles(
                      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.old"}))
          << testing::PrintToString(ListFolder(board.dir()));
      result = e2e::Run({board.dir()}, environment, Faulty());
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(board.List(), good_list);
      EXPECT_TRUE(board.OnlyFiles(kBoardFiles));
    }
  }
}

// Where the folder's file system refuses a file without a name, the list is written to a
// named temporary file as before.
TEST(FaultInjection, WithoutUnnamedFilesTheListGoesThroughANamedOne) {
  SKIP_FOR_WINDOWS_BUILD("errno values");
  Board board;
  SetUpBigBoard(board);
  std::vector<std::string> calls = FileCalls(board);
  const std::string good_list = board.List();
  size_t unnamed = std::find(calls.begin(), calls.end(), "create-unnamed") - calls.begin() + 1;
  for (int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
    board.SetOldList(kOldList);
    Environment environment = board.BoardEnvironment();
    environment.push_back("KVZ_FAULT_AT=" + std::to_string(unnamed));
    environment.push_back("KVZ_FAULT_ERRNO=" + std::to_string(refusal));
    environment.push_back("KVZ_FAULT_LOG=1");
    RunResult result = e2e::Run({board.dir()}, environment, Faulty());
    EXPECT_EQ(result.exit_code, 0) << refusal;
    EXPECT_NE(result.err.find(" create\n"), std::string::npos) << refusal;
    EXPECT_EQ(board.List(), good_list);
    EXPECT_TRUE(board.OnlyFiles(kBoardFiles));
  }
}

// The list reaches the disk before it takes the old one's place: on Linux as the kernel saw
// the calls (strace), on Windows in the layer's own call log.
TEST(Flush, TheListIsOnTheDiskBeforeItIsRenamed) {
  Board board;
  SetUpBigBoard(board);
  if (TestingWindowsBuild()) {
    std::vector<std::string> calls = FileCalls(board);
    auto flush = std::find(calls.begin(), calls.end(), "fsync");
    ASSERT_NE(flush, calls.end());
    EXPECT_EQ(std::find(flush, calls.end(), "write"), calls.end());
    EXPECT_NE(std::find(flush, calls.end(), "rename"), calls.end());
    return;
  }
  ASSERT_EQ(std::system("command -v strace >/dev/null"), 0) << "apt-get install strace";
  TempFolder trace;
  // LeakSanitizer cannot run under a tracer: a sanitizer build is traced without it.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 PCBDAT=" + board.Path("PCBOARD.DAT") +
                        " strace -f -o " + trace.path() +
                        "calls -e trace=openat,write,fdatasync,fsync,rename " + BinaryPath() + " " +
                        board.dir() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The list's descriptor, its last write, its flush and the rename into place, in order;
  // then the folder, opened and flushed, so that the rename stays done.
  std::istringstream lines(ReadFile(trace.path() + "calls"));
  std::string list_fd, folder_fd;
  int line_number = 0, last_write = -1, flushed = -1, renamed = -1, folder_flushed = -1;
  for (std::string line; std::getline(lines, line); ++line_number) {
    // After the process id, which strace pads with blanks.
    size_t call_start = line.find_first_not_of(' ', line.find(' '));
    if (call_start == std::string::npos) continue;
    std::string call = line.substr(call_start);
    if (call.find("O_TMPFILE") != std::string::npos) list_fd = call.substr(call.rfind(' ') + 1);
    if (list_fd.empty()) continue;
    if (call.rfind("write(" + list_fd + ",", 0) == 0) last_write = line_number;
    if (call.rfind("fdatasync(" + list_fd + ")", 0) == 0 && call.find("= 0") != std::string::npos)
      flushed = line_number;
    if (call.rfind("rename(", 0) == 0 && call.find("xfers.pcb\") = 0") != std::string::npos)
      renamed = line_number;
    if (renamed >= 0 && call.find("O_DIRECTORY") != std::string::npos)
      folder_fd = call.substr(call.rfind(' ') + 1);
    if (!folder_fd.empty() && call.rfind("fsync(" + folder_fd + ")", 0) == 0 &&
        call.find("= 0") != std::string::npos)
      folder_flushed = line_number;
  }
  ASSERT_FALSE(list_fd.empty());
  EXPECT_GE(last_write, 0);
  EXPECT_GT(flushed, last_write);
  EXPECT_GT(renamed, flushed);
  EXPECT_GT(folder_flushed, renamed);
}

TEST(FaultInjection, HostErrorsMapOntoTheProgramsNumbers) {
  SKIP_FOR_WINDOWS_BUILD("the cases are errno values");
  struct Case {
    int host_error;
    int number;
  } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},  {EACCES, 5},
               {EISDIR, 5}, {EROFS, 5},   {EIO, 100},  {ENOSPC, 101}};
  Board board;
  SetUpBigBoard(board);
  std::vector<std::string> calls = FileCalls(board);
  board.SetOldList(kOldList);
  // The template is the fourth file opened: after PCBOARD.DAT, KVZ-XFER.CFG and the log.
  size_t template_open = 0;
  for (int opens = 0; template_open < calls.size() && opens < 4; ++template_open) {
    opens += calls[template_open] == "open";
  }
  for (const Case& c : cases) {
    Environment environment = board.BoardEnvironment();
    environment.push_back("KVZ_FAULT_AT=" + std::to_string(template_open));
    environment.push_back("KVZ_FAULT_ERRNO=" + std::to_string(c.host_error));
    RunResult result = e2e::Run({board.dir()}, environment, Faulty());
    EXPECT_EQ(result.exit_code, c.number) << "errno " << c.host_error;
    EXPECT_EQ(board.List(), kOldList);
  }
}

// Hostile content as each of the four input files: the run ends with a documented code, and
// the list is either well-formed or the old one.
TEST(HostileFiles, NoCrashNoHangAndAWellFormedListOrTheOldOne) {
  std::mt19937 random(46);
  std::string garbage(200000, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  const std::map<std::string, std::string> contents = {
      {"garbage", garbage},
      {"nul-and-ff", std::string(5000, '\0') + std::string(5000, '\xff') + "\r\n\0\xff%DIR%"},
      {"ten-megabyte-line", std::string(10 << 20, 'x')},
      {"ctrl-z-only", std::string(4096, '\x1a')},
      {"cr-only", std::string(4096, '\r')},
  };
  const std::set<int> documented = {0, 2, 3, 4, 5, 10, 100, 101, 106};
  for (const char* victim : {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb"}) {
    for (const auto& [kind, bytes] : contents) {
      SCOPED_TRACE(std::string(victim) + " holding " + kind);
      Board board;
      SetUpBigBoard(board);
      WriteFile(board.Path(victim), bytes);
      RunResult result = board.Run();
      EXPECT_TRUE(documented.count(result.exit_code)) << result.exit_code;
      EXPECT_TRUE(board.OnlyFiles(kBoardFiles));
      std::string list = board.List();
      if (result.exit_code != 0) {
        EXPECT_EQ(list, kOldList);
        continue;
      }
      // Well-formed: CR LF lines of at most 255 bytes, no other CR, no Ctrl-Z.
      size_t start = 0;
      while (start < list.size()) {
        size_t cr = list.find('\r', start);
        ASSERT_NE(cr, std::string::npos);
        ASSERT_EQ(list[cr + 1], '\n');
        ASSERT_LE(cr - start, 255u);
        ASSERT_EQ(list.substr(start, cr - start).find('\x1a'), std::string::npos);
        start = cr + 2;
      }
    }
  }
}

TEST(Nodes, FiftyRunsAtOnceLeaveOneCompleteList) {
  Board board;
  SetUpBigBoard(board);
  ASSERT_EQ(board.Run().exit_code, 0);
  const std::string expected = board.List();
  board.SetOldList(kOldList);
  std::vector<Started> runs;
  for (int node = 0; node < 50; ++node)
    runs.push_back(Start({board.dir()}, board.BoardEnvironment()));
  for (Started& run : runs) EXPECT_EQ(Finish(run).exit_code, 0);
  EXPECT_EQ(board.List(), expected);
  EXPECT_TRUE(board.OnlyFiles(kBoardFiles));
}

#ifdef __linux__
// A rename that never goes over a file, as DOS's (and DOSBox's) is.
bool RenameToFreeName(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// A writer that the folder's lock does not stop, as a node of the DOS build under DOSBox on
// the same folder: its renames never go over a file, and it holds its old list under
// xfers.old for a moment between its rename and its delete. Our runs take the replace for
// FAT (planted "fat": any folder), each of their renames slowed, so that the other's moments
// come between their steps. No list is ever missing, and every run of ours ends well.
TEST(Nodes, AWriterOutsideTheLockNeverCostsTheList) {
  Board board;
  SetUpBigBoard(board);
  Environment environment = board.BoardEnvironment();
  environment.push_back("KVZ_FAULT_PLANT=fat");
  ASSERT_EQ(e2e::Run({board.dir()}, environment, Faulty()).exit_code, 0);
  const std::string expected = board.List();
  const std::string list = board.Path("xfers.pcb"), kept = board.Path("xfers.old");
  std::atomic<bool> running{true};
  std::atomic<int> gaps{0}, replaces{0}, vanished{0};
  std::thread other([&] {
    const std::string temporary = board.Path("other.tmp");
    while (running) {
      WriteFile(temporary, expected);
      if (!RenameToFreeName(list, kept)) {
        std::remove(temporary.c_str());  // another holds the kept name: the next round
      } else {
        if (!RenameToFreeName(temporary, list)) std::remove(temporary.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Within the wait its kept copy is its own: no run of ours may take it meanwhile.
        if (std::remove(kept.c_str()) != 0) ++vanished;
        ++replaces;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::thread reader([&] {
    while (running) {
      if (access(list.c_str(), F_OK) != 0 && access(kept.c_str(), F_OK) != 0 &&
          access(list.c_str(), F_OK) != 0)
        ++gaps;
    }
  });
  environment.push_back("KVZ_FAULT_SLOW=rename");
  for (int run = 0; run < 20; ++run) {
    RunResult result = e2e::Run({board.dir()}, environment, Faulty());
    EXPECT_EQ(result.exit_code, 0) << result.out;
  }
  running = false;
  other.join();
  reader.join();
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(vanished, 0);
  EXPECT_GT(replaces, 20);
  EXPECT_EQ(board.List(), expected);
  EXPECT_TRUE(board.OnlyFiles(kBoardFiles)) << testing::PrintToString(ListFolder(board.dir()));
}
#endif

// The tests usually run as root, who may read and write anything: run those as nobody.
class Permissions : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_FOR_WINDOWS_BUILD("users, modes and file-size limits");
    if (geteuid() == 0) {
      options_.user = 65534;
      ASSERT_EQ(chmod(board_.dir().c_str(), 0755), 0);
      // The build tree may sit in a folder nobody cannot enter: run a copy.
      ASSERT_EQ(chmod(bin_.path().c_str(), 0755), 0);
      options_.program = bin_.path() + "kvz-xfer";
      WriteFile(options_.program, ReadFile(BinaryPath()));
      ASSERT_EQ(chmod(options_.program.c_str(), 0755), 0);
    }
    SetUpBigBoard(board_);
    for (const std::string& name : kBoardFiles) chmod(board_.Path(name).c_str(), 0644);
  }

  RunResult Run() { return e2e::Run({board_.dir()}, board_.BoardEnvironment(), options_); }

  TempFolder bin_;
  Board board_;
  RunOptions options_;
};

TEST_F(Permissions, AnUnreadableTemplateGivesReport005) {
  ASSERT_EQ(chmod(board_.Path("kvz-xfer.pcb").c_str(), 0), 0);
  RunResult result = Run();
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.out, "Runtime error 005 at 0004:0010.\r\n");
  EXPECT_EQ(result.err, std::string(kBanner) + board_.Path("kvz-xfer.pcb") + ": access denied\n");
  EXPECT_EQ(board_.List(), kOldList);
}

TEST_F(Permissions, AnUnwritableBaseDirGivesReport005) {
  ASSERT_EQ(chmod(board_.dir().c_str(), 0555), 0);
  RunResult result = Run();
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.out, "Runtime error 005 at 0004:0018.\r\n");
  EXPECT_EQ(result.err, std::string(kBanner) + board_.Path("xfers.pcb") + ": access denied\n");
  EXPECT_EQ(board_.List(), kOldList);
  EXPECT_TRUE(board_.OnlyFiles(kBoardFiles));
}

TEST_F(Permissions, AFullDiskGivesReport101) {
  ASSERT_EQ(chmod(board_.dir().c_str(), 0777), 0);
  std::string rows;
  for (int i = 0; i < 20000; ++i) rows += "%DIR% %USER% %FILE% a row of a long list\r\n";
  board_.SetTemplate(rows);
  options_.file_size_limit = 40000;  // the list needs more than its write buffer holds
  RunResult result = Run();
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(result.out, "Runtime error 101 at 0004:0028.\r\n");
  EXPECT_EQ(result.err, std::string(kBanner) + board_.Path("xfers.pcb") +
                            ": the disk is full or could not be written\n");
  EXPECT_EQ(board_.List(), kOldList);
  EXPECT_TRUE(board_.OnlyFiles(kBoardFiles));
}

TEST_F(Permissions, AFolderThatCannotBeListedIsAnErrorNotASecondList) {
  ASSERT_EQ(std::rename(board_.Path("xfers.pcb").c_str(), board_.Path("XFERS.PCB").c_str()), 0);
  ASSERT_EQ(chmod(board_.dir().c_str(), 0333), 0);  // names can be used, not listed
  RunResult result = Run();
  ASSERT_EQ(chmod(board_.dir().c_str(), 0755), 0);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.out, "Runtime error 005 at 0004:0018.\r\n");
  EXPECT_EQ(ReadFile(board_.Path("XFERS.PCB")), kOldList);
  EXPECT_TRUE(board_.OnlyFiles(
      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "XFERS.PCB"}));
}

// Temporary files that a power cut or a kill left go once they are an hour old; a younger
// one may be a live run's, and a name that is not ours is never touched.
TEST(LeftFiles, TemporaryFilesAnHourOldGoAndNothingElse) {
  Board board;
  SetUpBigBoard(board);
  const auto now = std::filesystem::file_time_type::clock::now();
  const struct {
    const char* name;
    std::chrono::minutes age;
    bool stays;
  } files[] = {{"xfers.pcb.123-0.tmp", std::chrono::minutes(61), false},
               {"xfers.pcb.77-1.tmp", std::chrono::minutes(24 * 60), false},
               {"xfers.pcb.456-0.tmp", std::chrono::minutes(50), true},
               {"xfers.pcb.notes.tmp", std::chrono::minutes(24 * 60), true},
               {"other.pcb.123-0.tmp", std::chrono::minutes(24 * 60), true}};
  for (const auto& file : files) {
    WriteFile(board.Path(file.name), "left\r\n");
    std::filesystem::last_write_time(board.Path(file.name), now - file.age);
  }
  ASSERT_EQ(board.Run().exit_code, 0);
  for (const auto& file : files) {
    EXPECT_EQ(std::filesystem::exists(board.Path(file.name)), file.stays) << file.name;
  }
}

// A kept copy that a stopped run left (ours on FAT, or the DOS build's under DOSBox) goes on
// every file system, here the test folder's own: deleted beside a list, put back without
// one or over one that holds nothing; then the new list takes its place.
TEST(LeftFiles, AKeptCopyIsSettledOnEveryFileSystem) {
  SKIP_FOR_WINDOWS_BUILD("the POSIX host's settle");
  const struct {
    const char* what;
    const char* list;  // nullptr: none
  } cases[] = {{"beside the list", kOldList}, {"alone", nullptr}, {"beside an empty list", ""}};
  for (const auto& c : cases) {
    Board board;
    SetUpBigBoard(board);
    std::string good_list = board.Run().exit_code == 0 ? board.List() : "";
    if (c.list != nullptr) board.SetOldList(c.list);
    if (c.list == nullptr) std::filesystem::remove(board.Path("xfers.pcb"));
    WriteFile(board.Path("xfers.old"), "a list a stopped run left\r\n");
    EXPECT_EQ(board.Run().exit_code, 0) << c.what;
    EXPECT_EQ(board.List(), good_list) << c.what;
    EXPECT_TRUE(board.OnlyFiles(kBoardFiles)) << c.what;
  }
}

// Runs killed with SIGKILL at random moments: the list is always the old one or the new one.
// Only a kill between naming the finished file and renaming it can leave that file, and a
// later run deletes it once it is an hour old: nothing of ours stays.
TEST(HardKills, KeepTheListWholeAndLeaveNextToNothing) {
  SKIP_FOR_WINDOWS_BUILD("SIGKILL");
  Board board;
  SetUpBigBoard(board);
  std::string rows;
  for (int i = 0; i < 30000; ++i) rows += "%DIR% %USER% %FILE% a row of the list\r\n";
  board.SetTemplate(rows);
  board.SetLog(NumberedLog(1, 200000));
  // The kills fall anywhere in a run: its time, measured here, is the last of three.
  std::chrono::steady_clock::duration run_time{};
  for (int warm_up = 0; warm_up < 3; ++warm_up) {
    auto started_at = std::chrono::steady_clock::now();
    ASSERT_EQ(board.Run().exit_code, 0);
    run_time = std::chrono::steady_clock::now() - started_at;
  }
  const std::string new_list = board.List();
  std::mt19937 random(75);
  int kills = 0, left_behind = 0, torn = 0;
  // On a loaded host a run's time varies, and a kill may come after its end: runs go on
  // until 150 of them were killed.
  for (int run = 0; run < 3000 && kills < 150; ++run) {
    board.SetOldList(kOldList);
    Started started = Start({board.dir()}, board.BoardEnvironment());
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(run_time).count());
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(started.pid, SIGKILL);
    if (Finish(started).exit_code != 128 + SIGKILL) continue;
    ++kills;
    std::string list = board.List();
    if (list != kOldList && list != new_list) ++torn;
  }
  for (const std::string& name : ListFolder(board.dir())) {
    if (std::find(kBoardFiles.begin(), kBoardFiles.end(), name) != kBoardFiles.end()) continue;
    ++left_behind;
    std::filesystem::last_write_time(
        board.Path(name), std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  }
  std::printf("%d runs killed, %d files left behind, %d lists torn\n", kills, left_behind, torn);
  EXPECT_GE(kills, 100);
  EXPECT_EQ(torn, 0);
  ASSERT_EQ(board.Run().exit_code, 0);
  EXPECT_TRUE(board.OnlyFiles(kBoardFiles)) << testing::PrintToString(ListFolder(board.dir()));
}

}  // namespace
}  // namespace e2e
