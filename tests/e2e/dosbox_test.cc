#include "tests/machines/dosbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/e2e/board.h"
#include "tests/e2e/watch_process.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// A board as DOSBox keeps it: drive C: is a folder, every name in upper case. DOSBox running
// a DOS loop ignores SIGTERM: a session's time is bounded with SIGKILL.
class DosBoxBoard : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_FOR_WINDOWS_BUILD("DOSBox on a Linux host");
    ASSERT_EQ(std::system("command -v dosbox >/dev/null"), 0) << "apt-get install dosbox";
    std::filesystem::create_directories(Path("PCB/MAIN"));
    std::filesystem::create_directories(Path("PPE/KVZ"));
    WriteFile(Path("PCB/MAIN/PCBOARD.DAT"), BoardFileNaming("C:\\PCB\\MAIN\\DOWNLOAD.TXT"));
    WriteFile(Path("PCB/MAIN/DOWNLOAD.TXT"), NumberedLog(1, 30));
    WriteFile(Path("PPE/KVZ/KVZ-XFER.CFG"), "2\r\n@X0Adown\r\n@X0Eup\r\n");
    WriteFile(Path("PPE/KVZ/KVZ-XFER.PCB"),
              "@X1F\xc9\xcd\xbb\r\n%DIR% %USER% %FILE%\r\n"
              "%DIR% %USER% %FILE%\r\n");
  }
  std::string Path(const std::string& name) const { return dos_.Path(name); }
  Environment BoardEnvironment() const {
    return {"PCBDAT=C:\\PCB\\MAIN\\PCBOARD.DAT", "KVZ_DRIVE_C=" + dos_.drive()};
  }

  DosBoxSession dos_;
  TempFolder flags_;
};

TEST_F(DosBoxBoard, AnAppendFromDosIsInTheListDosReadsBack) {
  WatchProcess watch("C:\\PPE\\KVZ\\", BoardEnvironment());
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  dos_.Add("echo (U),DOS USER,12-22-26,21:05,DOSFILE.ZIP,Z,0,900>>C:\\PCB\\MAIN\\DOWNLOAD.TXT");
  ASSERT_TRUE(dos_.Run(60));
  ASSERT_TRUE(watch.WaitForBuilds(2)) << watch.screen();
  const std::string list = ReadFile(Path("PPE/KVZ/xfers.pcb"));
  EXPECT_EQ(list,
            "@X1F\xc9\xcd\xbb\r\n@X0Adown USER 30 FILE30.ZIP\r\n"
            "@X0Eup DOS USER DOSFILE.ZIP\r\n");
  dos_.ClearBatch();
  dos_.Add("type C:\\PPE\\KVZ\\XFERS.PCB > C:\\SEEN.TXT");
  ASSERT_TRUE(dos_.Run(60));
  EXPECT_EQ(ReadFile(Path("SEEN.TXT")), list);
}

// Inside one DOSBox session the folder listing is cached: a list that DOS already knew and
// that the watcher replaces by a rename is read with its new contents at the next open.
TEST_F(DosBoxBoard, OneSessionReadsTheListReplacedWhileItRuns) {
  WatchProcess watch("C:\\PPE\\KVZ\\", BoardEnvironment());
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  // DOS waits on drive D: (rescanning D: only) until the test says the list is rebuilt.
  WriteFile(flags_.path() + "WAIT.BAT", ":wait\r\nrescan\r\nif not exist D:\\GO.TXT goto wait\r\n");
  dos_.MountFolder('d', flags_.path());
  for (const char* line :
       {"type C:\\PPE\\KVZ\\XFERS.PCB > NUL",
        "echo (D),SAME SESSION,12-22-26,21:06,SAME.ZIP,Z,0,900>>C:\\PCB\\MAIN\\DOWNLOAD.TXT",
        "d:", "call WAIT.BAT", "c:", "type C:\\PPE\\KVZ\\XFERS.PCB > C:\\SEEN.TXT"})
    dos_.Add(line);
  std::thread dosbox([&] { dos_.Run(60); });
  bool rebuilt = watch.WaitForBuilds(2, milliseconds(30000));
  WriteFile(flags_.path() + "GO.TXT", "go\r\n");
  dosbox.join();
  ASSERT_TRUE(rebuilt) << watch.screen();
  const std::string list = ReadFile(Path("PPE/KVZ/xfers.pcb"));
  EXPECT_NE(list.find("SAME SESSION"), std::string::npos) << list;
  EXPECT_EQ(ReadFile(Path("SEEN.TXT")), list);
}

}  // namespace
}  // namespace e2e
