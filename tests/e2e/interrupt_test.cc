#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

// Waits until a file whose name ends in ".tmp" shows up in the folder.
bool TemporaryFileAppears(const std::string& dir) {
  for (int tries = 0; tries < 1000; ++tries) {
    for (const std::string& name : ListFolder(dir)) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The template is a pipe the test holds open, so the run waits in the middle of writing the
// list when Ctrl-C comes.
TEST(Interrupt, CtrlCWhileWritingEndsWith255AndKeepsTheOldList) {
  SKIP_FOR_WINDOWS_BUILD("signals and named pipes");
  Board board;
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig("3\r\nD\r\nU\r\n");
  board.SetLog(NumberedLog(1, 5));
  board.SetOldList("old list\r\n");
  ASSERT_EQ(mkfifo(board.Path("kvz-xfer.pcb").c_str(), 0600), 0);
  Started started = Start({board.dir()}, board.BoardEnvironment());
  int writer = open(board.Path("kvz-xfer.pcb").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const char kRows[] = "%USER%\r\n%USER%\r\n";
  ASSERT_EQ(write(writer, kRows, sizeof kRows - 1), static_cast<ssize_t>(sizeof kRows - 1));
  ASSERT_TRUE(TemporaryFileAppears(board.dir()));
  kill(started.pid, SIGINT);
  RunResult result = Finish(started);
  close(writer);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.err, std::string(kBanner) + "^C\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(board.List(), "old list\r\n");
  EXPECT_TRUE(board.OnlyFiles(
      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.pcb"}));
}

// The log is a pipe the test holds open: the run waits while it reads the log.
TEST(Interrupt, CtrlCWhileReadingTheLogEndsWith255) {
  SKIP_FOR_WINDOWS_BUILD("signals and named pipes");
  Board board;
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig("3\r\nD\r\nU\r\n");
  board.SetTemplate("%USER%\r\n");
  board.SetOldList("old list\r\n");
  ASSERT_EQ(mkfifo(board.Path("DOWNLOAD.TXT").c_str(), 0600), 0);
  Started started = Start({board.dir()}, board.BoardEnvironment());
  int writer = open(board.Path("DOWNLOAD.TXT").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  std::string lines = NumberedLog(1, 2);
  ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(started.pid, SIGINT);
  RunResult result = Finish(started);
  close(writer);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.err, std::string(kBanner) + "^C\n");
  EXPECT_EQ(board.List(), "old list\r\n");
  EXPECT_TRUE(board.OnlyFiles(
      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.pcb"}));
}

TEST(Interrupt, ALogPipeIsReadToItsEnd) {
  SKIP_FOR_WINDOWS_BUILD("named pipes");
  Board board;
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig("2\r\nD\r\nU\r\n");
  board.SetTemplate("%USER%,%USER%\r\n");
  ASSERT_EQ(mkfifo(board.Path("DOWNLOAD.TXT").c_str(), 0600), 0);
  Started started = Start({board.dir()}, board.BoardEnvironment());
  int writer = open(board.Path("DOWNLOAD.TXT").c_str(), O_WRONLY);
  std::string lines = NumberedLog(1, 7);
  ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  close(writer);
  RunResult result = Finish(started);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.List(), "USER 6,USER 7\r\n");
}

}  // namespace
}  // namespace e2e
