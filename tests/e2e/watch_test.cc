#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/board.h"
#include "tests/e2e/watch_process.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// The watcher on a board of the e2e kind.
class Watch : public WatchProcess {
 public:
  explicit Watch(const Board& board) : WatchProcess(board.dir(), board.BoardEnvironment()) {}
};

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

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
                  [](Board& b, Watch&) { Append(b.Path("DOWNLOAD.TXT"), Entry("ANN")); },
                  "D USER 5\r\nU ANN\r\n", 2, 2},
        WatchCase{"BurstOf500Appends",
                  [](Board& b, Watch&) {
                    for (int i = 1; i <= 500; ++i) {
                      Append(b.Path("DOWNLOAD.TXT"), Entry("B" + std::to_string(i)));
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
                    Append(b.Path("other/TRANSFER.LOG"), Entry("FOLLOWED"));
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

// CPU ticks (user and system) the process has used, from /proc.
long CpuTicks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14 || n == 15) ticks += std::stol(field);
  }
  return ticks;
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
  EXPECT_EQ(help.out.rfind("Usage: kvz-xfer-watch BaseDir\n", 0), 0u) << help.out;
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
  std::string dat;
  for (int line = 1; line <= 45; ++line) dat += "LINE\r\n";
  WriteFile(board.Path("PCB/PCBOARD.DAT"), dat + "C:\\DOWNLOAD.TXT\r\n");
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
