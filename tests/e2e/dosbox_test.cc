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

// Runs DOS commands in a headless DOSBox with C: as `drive` and D: as `flags` (where its
// configuration goes too); DOSBox running a DOS loop ignores SIGTERM, so its time is
// bounded with SIGKILL.
std::string DosBox(const std::string& drive, const std::string& flags,
                   const std::vector<std::string>& commands) {
  std::string line = "HOME=" + flags +
                     " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 60 dosbox "
                     "-noconsole -c 'mount c " +
                     drive + "' -c 'mount d " + flags + "'";
  for (const std::string& command : commands) line += " -c '" + command + "'";
  return line + " -c exit >/dev/null 2>&1";
}

// A board as DOSBox keeps it: drive C: is a folder, every name in upper case.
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
  std::string Path(const std::string& name) const { return drive_.path() + name; }
  Environment BoardEnvironment() const {
    return {"PCBDAT=C:\\PCB\\MAIN\\PCBOARD.DAT", "KVZ_DRIVE_C=" + drive_.path()};
  }

  TempFolder drive_;
  TempFolder flags_;
};

TEST_F(DosBoxBoard, AnAppendFromDosIsInTheListDosReadsBack) {
  WatchProcess watch("C:\\PPE\\KVZ\\", BoardEnvironment());
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  ASSERT_EQ(std::system(DosBox(drive_.path(), flags_.path(),
                               {"echo (U),DOS USER,12-22-26,21:05,DOSFILE.ZIP,Z,0,900>>"
                                "C:\\PCB\\MAIN\\DOWNLOAD.TXT"})
                            .c_str()),
            0);
  ASSERT_TRUE(watch.WaitForBuilds(2)) << watch.screen();
  const std::string list = ReadFile(Path("PPE/KVZ/xfers.pcb"));
  EXPECT_EQ(list,
            "@X1F\xc9\xcd\xbb\r\n@X0Adown USER 30 FILE30.ZIP\r\n"
            "@X0Eup DOS USER DOSFILE.ZIP\r\n");
  ASSERT_EQ(std::system(DosBox(drive_.path(), flags_.path(),
                               {"type C:\\PPE\\KVZ\\XFERS.PCB > C:\\SEEN.TXT"})
                            .c_str()),
            0);
  EXPECT_EQ(ReadFile(Path("SEEN.TXT")), list);
}

// Inside one DOSBox session the folder listing is cached: a list that DOS already knew and
// that the watcher replaces by a rename is read with its new contents at the next open.
TEST_F(DosBoxBoard, OneSessionReadsTheListReplacedWhileItRuns) {
  WatchProcess watch("C:\\PPE\\KVZ\\", BoardEnvironment());
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  // DOS waits on drive D: (rescanning D: only) until the test says the list is rebuilt.
  WriteFile(flags_.path() + "WAIT.BAT", ":wait\r\nrescan\r\nif not exist D:\\GO.TXT goto wait\r\n");
  std::string session =
      DosBox(drive_.path(), flags_.path(),
             {"c:", "type C:\\PPE\\KVZ\\XFERS.PCB > NUL",
              "echo (D),SAME SESSION,12-22-26,21:06,SAME.ZIP,Z,0,900>>C:\\PCB\\MAIN\\DOWNLOAD.TXT",
              "d:", "call WAIT.BAT", "c:", "type C:\\PPE\\KVZ\\XFERS.PCB > C:\\SEEN.TXT"});
  std::thread dosbox([&] { std::system(session.c_str()); });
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
