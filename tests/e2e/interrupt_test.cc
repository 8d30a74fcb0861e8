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

// Waits until the run is writing its list: a temporary file shows up in the folder, or the
// process holds a file of the folder that has no name yet.
bool ListBeingWritten(int pid, const std::string& dir) {
  for (int tries = 0; tries < 1000; ++tries) {
    for (const std::string& name : ListFolder(dir)) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    }
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : ListFolder(fds)) {
      char target[4096];
      ssize_t length = readlink((fds + "/" + fd).c_str(), target, sizeof target);
      std::string link(target, length > 0 ? static_cast<size_t>(length) : 0);
      if (link.rfind(dir, 0) == 0 && link.find("(deleted)") != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A board one of whose files is a named pipe that the test writes into and holds open, so
// that the run waits on it.
class PipeBoard : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_FOR_WINDOWS_BUILD("signals and named pipes");
    board_.SetLogPathLine(board_.Path("DOWNLOAD.TXT"));
    board_.SetConfig("3\r\nD\r\nU\r\n");
    board_.SetOldList("old list\r\n");
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
  }

  // Makes `name` a pipe, starts the run and gives it `bytes` through the pipe.
  void StartFeeding(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(mkfifo(board_.Path(name).c_str(), 0600), 0);
    started_ = Start({board_.dir()}, board_.BoardEnvironment());
    writer_ = open(board_.Path(name).c_str(), O_WRONLY);
    ASSERT_GE(writer_, 0);
    ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  void ExpectInterruptedCleanly() {
    kill(started_.pid, SIGINT);
    RunResult result = Finish(started_);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, std::string(kBanner) + "^C\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(board_.List(), "old list\r\n");
    EXPECT_TRUE(board_.OnlyFiles(
        {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.pcb"}));
  }

  Board board_;
  Started started_;
  int writer_ = -1;
};

// The template is the pipe: the run waits in the middle of writing the list.
TEST_F(PipeBoard, CtrlCWhileWritingEndsWith255AndKeepsTheOldList) {
  board_.SetLog(NumberedLog(1, 5));
  StartFeeding("kvz-xfer.pcb", "%USER%\r\n%USER%\r\n");
  ASSERT_TRUE(ListBeingWritten(started_.pid, board_.dir()));
  ExpectInterruptedCleanly();
}

// The log is the pipe: the run waits while it reads the log.
TEST_F(PipeBoard, CtrlCWhileReadingTheLogEndsWith255) {
  board_.SetTemplate("%USER%\r\n");
  StartFeeding("DOWNLOAD.TXT", NumberedLog(1, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ExpectInterruptedCleanly();
}

TEST_F(PipeBoard, ALogPipeIsReadToItsEnd) {
  board_.SetConfig("2\r\nD\r\nU\r\n");
  board_.SetTemplate("%USER%,%USER%\r\n");
  StartFeeding("DOWNLOAD.TXT", NumberedLog(1, 7));
  close(writer_);
  writer_ = -1;
  RunResult result = Finish(started_);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board_.List(), "USER 6,USER 7\r\n");
}

}  // namespace
}  // namespace e2e
