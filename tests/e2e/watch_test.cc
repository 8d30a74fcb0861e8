#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/board.h"
#include "tests/e2e/watch_process.h"
#include "tests/process_time.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// The watcher on a board of the e2e kind.
class Watch : public WatchProcess {
 public:
  explicit Watch(const Board& board) : WatchProcess(board.dir(), board.BoardEnvironment()) {}
  /// With the page option `page` and the board's name in the environment.
  Watch(const Board& board, const std::string& page, int quiet_ms = kQuietMs)
      : WatchProcess(board.dir(), PageEnvironment(board), {"--page", page}, quiet_ms) {}

  static Environment PageEnvironment(const Board& board) {
    Environment environment = board.BoardEnvironment();
    environment.push_back("BOARDNAME=Night Owl");
    return environment;
  }
};

std::string Entry(const std::string& user) {
  return "(U)," + user + ",12-22-26,18:30," + user + ".ZIP,Z,0,900\r\n";
}

void SetUpWatchedBoard(Board& board) {
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig("2\r\nD\r\nU\r\n");
  board.SetLog(NumberedLog(1, 5));
  board.SetTemplate("%DIR% %USER%\r\n%DIR% %USER%\r\n");
}

// One case of the watcher's life: what the test does once the first build is done, and the
// list and the number of builds (the first included) that must follow.
struct WatchCase {
  const char* name;
  std::function<void(Board&, Watch&)> act;
  std::string list;
  int fewest_builds;
  int most_builds;
};

void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }

class Watching : public testing::TestWithParam<WatchCase> {};

TEST_P(Watching, RebuildsAfterEachChange) {
  Board board;
  SetUpWatchedBoard(board);
  Watch watch(board);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  EXPECT_EQ(board.List(), "D USER 4\r\nD USER 5\r\n");
  GetParam().act(board, watch);
  watch.WaitForBuilds(GetParam().fewest_builds);
  // Long enough for one more build, which must not come: the list never causes one.
  int builds = watch.BuildsAfter(milliseconds(4 * kQuietMs + 300));
  EXPECT_GE(builds, GetParam().fewest_builds) << watch.screen();
  EXPECT_LE(builds, GetParam().most_builds) << watch.screen();
  EXPECT_EQ(board.List(), GetParam().list) << watch.screen();
  RunResult end = watch.Stop();
  // Wine turns no POSIX signal into a Ctrl-C or Ctrl-Break for the program: it just ends.
  if (!TestingWindowsBuild()) {
    EXPECT_EQ(end.exit_code, 0);
  }
  for (const std::string& name : ListFolder(board.dir())) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Watching,
    testing::Values(
        WatchCase{"OneAppend",
                  [](Board& b, Watch&) { AppendFile(b.Path("DOWNLOAD.TXT"), Entry("ANN")); },
                  "D USER 5\r\nU ANN\r\n", 2, 2},
        WatchCase{"BurstOf500Appends",
                  [](Board& b, Watch&) {
                    for (int i = 1; i <= 500; ++i) {
                      AppendFile(b.Path("DOWNLOAD.TXT"), Entry("B" + std::to_string(i)));
                    }
                  },
                  "U B499\r\nU B500\r\n", 2, 5},
        WatchCase{"RotationByRenames",
                  [](Board& b, Watch&) {
                    std::filesystem::rename(b.Path("DOWNLOAD.TXT"), b.Path("DOWNLOAD.OLD"));
                    WriteFile(b.Path("DOWNLOAD.NEW"), Entry("NEW"));
                    std::filesystem::rename(b.Path("DOWNLOAD.NEW"), b.Path("DOWNLOAD.TXT"));
                  },
                  "U NEW\r\nD \r\n", 2, 3},
        WatchCase{"DeletedAndMadeAnew",
                  [](Board& b, Watch& w) {
                    std::filesystem::remove(b.Path("DOWNLOAD.TXT"));
                    w.WaitForBuilds(2);  // exit code 10: the log is missing
                    WriteFile(b.Path("DOWNLOAD.TXT"), Entry("AGAIN"));
                  },
                  "U AGAIN\r\nD \r\n", 3, 3},
        WatchCase{"Line46SwitchedToAnotherLog",
                  [](Board& b, Watch& w) {
                    std::filesystem::create_directory(b.Path("other"));
                    WriteFile(b.Path("other/TRANSFER.LOG"), Entry("OTHER"));
                    b.SetLogPathLine(b.Path("other/transfer.log"));
                    w.WaitForBuilds(2);
                    AppendFile(b.Path("other/TRANSFER.LOG"), Entry("FOLLOWED"));
                  },
                  "U OTHER\r\nU FOLLOWED\r\n", 3, 3},
        WatchCase{"TemplateAndConfigurationEdited",
                  [](Board& b, Watch& w) {
                    b.SetTemplate("[%USER%]\r\n");
                    w.WaitForBuilds(2);
                    b.SetConfig("1\r\nD\r\nU\r\n");
                  },
                  "[USER 5]\r\n", 3, 3},
        WatchCase{"AFailingBuildThenTheFix",
                  [](Board& b, Watch& w) {
                    std::filesystem::rename(b.Path("kvz-xfer.pcb"), b.Path("template.bak"));
                    w.WaitForBuilds(2);
                    EXPECT_NE(w.screen().find("kvz-xfer.pcb changed: kvz-xfer ended with exit "
                                              "code 2\n  Runtime error 002 at 0004:0010.\n  " +
                                              b.Path("kvz-xfer.pcb") + ": file not found\n"),
                              std::string::npos)
                        << w.screen();
                    WriteFile(b.Path("kvz-xfer.pcb"), "fixed %USER%\r\n");
                  },
                  "fixed USER 4\r\n", 3, 3}),
    [](const testing::TestParamInfo<WatchCase>& info) { return std::string(info.param.name); });

// The page as kvz-xfer-view makes it of `list`, and a page without its line that says when
// it was made.
std::string ViewedPage(const Board& board) {
  RunOptions options;
  options.program = ViewerPath();
  return e2e::Run({"--html", "--public", board.Path("xfers.pcb")}, Watch::PageEnvironment(board),
                  options)
      .out;
}
std::string WithoutTime(const std::string& page) {
  size_t made = page.find("<p class=\"made\">");
  if (made == std::string::npos) return page;
  return page.substr(0, made) + page.substr(page.find('\n', made) + 1);
}

// The page's file as its folder holds it: each replace gives a new one, whatever it holds.
std::string FileIdentity(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "";
  return std::to_string(info.st_ino) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

// The page follows each build that succeeds, as the viewer renders the list for the
// public, and a build that fails leaves it as it was: not even written again.
TEST(Watch, ThePageFollowsEachBuildThatSucceedsAndOnlyThose) {
  Board board;
  SetUpWatchedBoard(board);
  board.SetTemplate("@X1F@BOARDNAME@ @HANGUP@%DIR% %USER%\r\n%DIR% %USER%@CLS@\r\n");
  TempFolder site;
  const std::string page = site.path() + "transfers.html";
  Watch watch(board, page);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  std::string first_line = watch.screen().substr(0, watch.screen().find('\n'));
  EXPECT_EQ(first_line.substr(first_line.size() - page.size() - 7), ", page " + page);
  EXPECT_EQ(WithoutTime(ReadFile(page)), WithoutTime(ViewedPage(board)));
  EXPECT_NE(ReadFile(page).find(">Night Owl D USER"), std::string::npos) << ReadFile(page);
  EXPECT_NE(board.List().find("@HANGUP@"), std::string::npos);  // the board's own, in the list
  EXPECT_EQ(ReadFile(page).find("HANGUP"), std::string::npos);
  EXPECT_EQ(ReadFile(page).find("CLS"), std::string::npos);

  AppendFile(board.Path("DOWNLOAD.TXT"), Entry("ANN"));
  ASSERT_TRUE(watch.WaitForBuilds(2)) << watch.screen();
  EXPECT_NE(ReadFile(page).find(">U ANN<"), std::string::npos) << ReadFile(page);
  EXPECT_EQ(WithoutTime(ReadFile(page)), WithoutTime(ViewedPage(board)));

  const std::string before = ReadFile(page);
  const std::string identity = FileIdentity(page);
  std::filesystem::rename(board.Path("kvz-xfer.pcb"), board.Path("template.bak"));
  ASSERT_TRUE(watch.WaitForBuilds(3)) << watch.screen();
  EXPECT_NE(watch.screen().find("exit code 2"), std::string::npos) << watch.screen();
  EXPECT_EQ(ReadFile(page), before);
  // The same bytes could come again within the page's second: the file itself must stay.
  EXPECT_EQ(FileIdentity(page), identity);
  EXPECT_EQ(ListFolder(site.path()), std::vector<std::string>{"transfers.html"});
}

// A page that cannot be written is said, and the list still follows the log.
TEST(Watch, APageThatCannotBeWrittenIsSaidAndTheListStillFollows) {
  Board board;
  SetUpWatchedBoard(board);
  const std::string page = board.Path("no-such-folder/transfers.html");
  Watch watch(board, page);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  AppendFile(board.Path("DOWNLOAD.TXT"), Entry("ANN"));
  ASSERT_TRUE(watch.WaitForBuilds(2)) << watch.screen();
  // The page's line is written after the journal's, and a SIGTERM under Wine ends the
  // watcher at once: the stop waits for both lines of the second build.
  watch.WaitForText(" cannot be written: ", 2);
  RunResult end = watch.Stop();
  EXPECT_EQ(board.List(), "D USER 5\r\nU ANN\r\n");
  const std::string said = ": list rebuilt in ";
  size_t second = end.err.find(said, end.err.find(said) + 1);
  ASSERT_NE(second, std::string::npos) << end.err;
  EXPECT_NE(end.err.find(
                "\n  the page " + page + " cannot be written: path not found; the old page stays\n",
                second),
            std::string::npos)
      << end.err;
}

// A web server reading the page while the watcher replaces it 200 times gets a whole page
// every time: the old one or the new one, never a part or nothing.
TEST(Watch, AReaderOfThePageNeverSeesItTornOrEmpty) {
  Board board;
  SetUpWatchedBoard(board);
  TempFolder site;
  const std::string page = site.path() + "transfers.html";
  Watch watch(board, page, 0);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  std::atomic<bool> done = false;
  long reads = 0, bad = 0;
  std::set<std::string> versions;
  std::thread reader([&] {
    while (!done) {
      std::string bytes = ReadFile(page);
      ++reads;
      bool whole = bytes.rfind("<!DOCTYPE html>\n", 0) == 0 && bytes.size() > 8 &&
                   bytes.compare(bytes.size() - 8, 8, "</html>\n") == 0;
      if (!whole) ++bad;
      if (whole) versions.insert(WithoutTime(bytes));
    }
  });
  // Each append waits for its own row on the page, not for a count of builds: one append
  // may bring two notices, and a build from the second can come before the next append.
  constexpr int kBuilds = 200;
  for (int n = 1; n <= kBuilds; ++n) {
    const std::string row = ">U R" + std::to_string(n) + "<";
    AppendFile(board.Path("DOWNLOAD.TXT"), Entry("R" + std::to_string(n)));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadFile(page).find(row) == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
      watch.BuildsAfter(milliseconds(10));  // reads the watcher's screen meanwhile
    }
  }
  done = true;
  reader.join();
  EXPECT_GE(watch.BuildsAfter(milliseconds(0)), 1 + kBuilds) << watch.screen();
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  EXPECT_NE(ReadFile(page).find(">U R200<"), std::string::npos);
  // The reader kept up with the builds: it saw most versions of the page.
  EXPECT_GE(versions.size(), kBuilds / 2u);
  std::cout << reads << " reads of the page during " << kBuilds << " builds: " << bad
            << " torn or empty, " << versions.size() << " versions seen\n";
}

// Where the host can lose notices without a word (Windows: a share whose server keeps
// none), the watcher's own look at the files every 2 s still sees an append. The test build
// loses every notice of a file.
TEST(Watch, AnAppendWhoseNoticeIsLostIsSeenByTheWatchersOwnLook) {
  if (!TestingWindowsBuild()) GTEST_SKIP() << "inotify loses no notice without saying so";
  Board board;
  SetUpWatchedBoard(board);
  Environment environment = board.BoardEnvironment();
  environment.push_back("KVZ_FAULT_PLANT=drop-notices");
  WatchProcess watch(board.dir(), environment, {}, kQuietMs, FaultyWatcherPath());
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  AppendFile(board.Path("DOWNLOAD.TXT"), Entry("ANN"));
  ASSERT_TRUE(watch.WaitForBuilds(2)) << watch.screen();
  EXPECT_EQ(board.List(), "D USER 5\r\nU ANN\r\n");
  EXPECT_NE(watch.screen().find("DOWNLOAD.TXT changed"), std::string::npos) << watch.screen();
}

// The files a run opens to read, as the kernel saw the calls (strace).
std::set<std::string> FilesARunReads(const Board& board) {
  TempFolder trace;
  std::string command = "ASAN_OPTIONS=detect_leaks=0 PCBDAT=" + board.Path("PCBOARD.DAT") +
                        " strace -f -o " + trace.path() + "calls -e trace=open,openat " +
                        BinaryPath() + " " + board.dir() + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::set<std::string> files;
  std::istringstream lines(ReadFile(trace.path() + "calls"));
  for (std::string line; std::getline(lines, line);) {
    size_t quote = line.find('"');
    if (quote == std::string::npos || line.find("O_RDONLY") == std::string::npos ||
        line.find("O_DIRECTORY") != std::string::npos || line.find("= -1") != std::string::npos)
      continue;
    std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    if (path.rfind(board.dir(), 0) == 0) files.insert(path);
  }
  return files;
}

// Whatever file a run reads, the watcher rebuilds the list when it changes: a run that
// began to read one more file would otherwise stop being rebuilt on its changes.
TEST(Watch, EveryFileARunReadsIsWatched) {
  SKIP_FOR_WINDOWS_BUILD("the run's calls as strace sees them");
  ASSERT_EQ(std::system("command -v strace >/dev/null"), 0) << "apt-get install strace";
  Board board;
  SetUpWatchedBoard(board);
  std::set<std::string> read = FilesARunReads(board);
  EXPECT_EQ(read, (std::set<std::string>{board.Path("PCBOARD.DAT"), board.Path("DOWNLOAD.TXT"),
                                         board.Path("KVZ-XFER.CFG"), board.Path("kvz-xfer.pcb")}));
  Watch watch(board);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  int builds = 1;
  for (const std::string& path : read) {
    WriteFile(path, ReadFile(path));  // the same bytes, written anew
    EXPECT_TRUE(watch.WaitForBuilds(++builds)) << path << "\n" << watch.screen();
  }
}

TEST(Watch, ALogFolderMadeAfterTheStartIsWaitedFor) {
  Board board;
  SetUpWatchedBoard(board);
  board.SetLogPathLine(board.Path("logs/DOWNLOAD.TXT"));
  Watch watch(board);
  ASSERT_TRUE(watch.WaitForBuilds(1));
  EXPECT_NE(watch.screen().find(" the folder " + board.Path("logs") + " of " +
                                board.Path("logs/DOWNLOAD.TXT") +
                                " is missing; waiting for it to appear\n"),
            std::string::npos)
      << watch.screen();
  EXPECT_NE(watch.screen().find("exit code 10"), std::string::npos);
  std::filesystem::create_directory(board.Path("logs"));
  WriteFile(board.Path("logs/DOWNLOAD.TXT"), Entry("LATE"));
  ASSERT_TRUE(watch.WaitForBuilds(2)) << watch.screen();
  watch.BuildsAfter(milliseconds(3 * kQuietMs));
  EXPECT_EQ(board.List(), "U LATE\r\nD \r\n") << watch.screen();
}

TEST(Watch, IdleForFiveSecondsBuildsNothingAndUsesNoCpu) {
  SKIP_FOR_WINDOWS_BUILD("/proc");
  Board board;
  SetUpWatchedBoard(board);
  Watch watch(board);
  ASSERT_TRUE(watch.WaitForBuilds(1));
  long before = CpuTicks(watch.pid());
  EXPECT_EQ(watch.BuildsAfter(milliseconds(5000)), 1);
  EXPECT_EQ(CpuTicks(watch.pid()) - before, 0);
}

TEST(Watch, SigtermDuringABuildStopsItAndKeepsTheOldList) {
  SKIP_FOR_WINDOWS_BUILD("signals and named pipes");
  Board board;
  SetUpWatchedBoard(board);
  board.SetOldList("old list\r\n");
  std::filesystem::remove(board.Path("kvz-xfer.pcb"));
  ASSERT_EQ(mkfifo(board.Path("kvz-xfer.pcb").c_str(), 0600), 0);
  // Held open for writing and never written: the build waits in the middle of the template.
  int writer = open(board.Path("kvz-xfer.pcb").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "%USER%\r\n", 8), 8);
  Watch watch(board);
  std::this_thread::sleep_for(milliseconds(300));
  RunResult end = watch.Stop();
  close(writer);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_NE(end.err.find("start: stopped; the old list stays\n"), std::string::npos) << end.err;
  EXPECT_EQ(board.List(), "old list\r\n");
  EXPECT_TRUE(board.OnlyFiles(
      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.pcb"}));
}

TEST(Watch, AnswersHelpAndVersionAndWrongUsageAsTheCompilerDoes) {
  RunOptions options;
  options.program = WatcherPath();
  RunResult no_argument = e2e::Run({}, {"PCBDAT=/x"}, options);
  EXPECT_EQ(no_argument.exit_code, 0);
  EXPECT_EQ(no_argument.err, std::string(kBanner) + kUsageLine);
  RunResult version = e2e::Run({"--version"}, {}, options);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "kvz-xfer-watch 2.0\n");
  RunResult help = e2e::Run({"--help"}, {}, options);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: kvz-xfer-watch [--page PAGE] [--feed FEED] BaseDir\n", 0), 0u)
      << help.out;
  EXPECT_EQ(help.err, "");
  RunResult no_pcbdat = e2e::Run({"/base/"}, {}, options);
  EXPECT_EQ(no_pcbdat.exit_code, 10);
  EXPECT_EQ(no_pcbdat.err, std::string(kBanner) +
                               "ERROR: Environment variable \"PCBDAT\" not set, aborting ...\n\n");
}

// A settings file the watcher cannot use stops it at once, with the reason in words.
TEST(Watch, ASettingsFileThatCannotBeUsedIsSaidInWords) {
  SKIP_FOR_WINDOWS_BUILD("host paths in the settings");
  TempFolder folder;
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::string says;
  } cases[] = {
      {"Missing", nullptr, "cannot be used: it cannot be read"},
      {"UnknownLine", "PCBDAT=/x\nPATH=/bin\n",
       "cannot be used: line 2: \"PATH=/bin\" is not one of"},
      {"NoBaseDir", "PCBDAT=/x\n", "cannot be used: it sets no KVZ_BASEDIR"},
      {"NoPcbdat", "KVZ_BASEDIR=/x/\n", "cannot be used: it sets no PCBDAT"},
  };
  RunOptions options;
  options.program = WatcherPath();
  for (const Case& c : cases) {
    std::string file = folder.path() + c.name + ".conf";
    if (c.text != nullptr) WriteFile(file, c.text);
    RunResult result = e2e::Run({"--settings", file}, {}, options);
    EXPECT_EQ(result.exit_code, 10) << c.name;
    EXPECT_EQ(result.err.rfind("kvz-xfer-watch: the settings file " + file + " " + c.says, 0), 0u)
        << c.name << ": " << result.err;
  }
}

// The first line names the board as the watcher understood it, from DOS names to host
// files, and then what cannot be right.
TEST(Watch, TheFirstLineNamesTheBoardAndWhatCannotBeRight) {
  SKIP_FOR_WINDOWS_BUILD("DOS names on a POSIX host");
  Board board;
  SetUpWatchedBoard(board);
  // The board as DOS names it: C: is the board's folder, PCBOARD.DAT in C:\\PCB.
  std::filesystem::create_directories(board.Path("PCB"));
  std::filesystem::remove(board.Path("PCBOARD.DAT"));
  WriteFile(board.Path("PCB/PCBOARD.DAT"), BoardFileNaming("C:\\DOWNLOAD.TXT"));
  const std::string c = board.dir().substr(0, board.dir().size() - 1);  // KVZ_DRIVE_C
  struct Case {
    const char* name;
    std::string settings;
    std::string first_line;
    std::string problem;  // "" when none
  } cases[] = {
      {"AsGiven", "PCBDAT=C:\\PCB\\PCBOARD.DAT\nKVZ_BASEDIR=C:\\\nKVZ_DRIVE_C=" + c + "\n",
       "board: PCBDAT C:\\PCB\\PCBOARD.DAT (" + c + "/PCB/PCBOARD.DAT), BaseDir C:\\ (" + c +
           "/), log C:\\DOWNLOAD.TXT (" + c + "/DOWNLOAD.TXT)",
       ""},
      {"NoDriveFolder", "PCBDAT=D:\\PCBOARD.DAT\nKVZ_BASEDIR=C:\\\nKVZ_DRIVE_C=" + c + "\n",
       "board: PCBDAT D:\\PCBOARD.DAT (no host folder), BaseDir C:\\ (" + c + "/)",
       "  PCBDAT is on drive D:, but no KVZ_DRIVE_D says which host folder that drive is"},
      {"NoSeparator", "PCBDAT=C:\\PCB\\PCBOARD.DAT\nKVZ_BASEDIR=C:\\PCB\nKVZ_DRIVE_C=" + c + "\n",
       "", "  BaseDir does not end in \\ or /, so its files are C:\\PCBKVZ-XFER.CFG and so on"},
  };
  for (const Case& test : cases) {
    std::string file = board.Path(std::string(test.name) + ".conf");
    WriteFile(file, test.settings);
    RunOptions options;
    options.program = WatcherPath();
    Started started = Start({"--settings", file}, {"NO_COLOR=1"}, options);
    std::this_thread::sleep_for(milliseconds(500));
    kill(started.pid, SIGTERM);
    RunResult result = Finish(started);
    std::string first = result.err.substr(0, result.err.find('\n'));
    EXPECT_EQ(result.exit_code, 0) << test.name;
    if (!test.first_line.empty()) {
      EXPECT_EQ(first.substr(first.find(' ', 11) + 1), test.first_line) << test.name;
    }
    if (!test.problem.empty()) {
      EXPECT_NE(result.err.find("\n" + test.problem + "\n"), std::string::npos)
          << test.name << ": " << result.err;
    }
  }
}

}  // namespace
}  // namespace e2e
