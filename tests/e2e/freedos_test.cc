#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/board.h"
#include "tests/e2e/dos_board.h"
#include "tests/machines/freedos_machine.h"

namespace e2e {
namespace {

// The same DOS build on a real DOS kernel: FreeDOS booted in QEMU, a boot per test.
class FreeDos : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_FOR_WINDOWS_BUILD("FreeDOS in QEMU on a Linux host");
    if (!std::filesystem::exists(FreeDosMachine::Diskette())) {
      GTEST_SKIP() << "no FreeDOS boot diskette at " << FreeDosMachine::Diskette()
                   << ": doc/building.md says where to get one and how to name it";
    }
    ASSERT_TRUE(Shell("command -v qemu-system-i386 >/dev/null && command -v mcopy >/dev/null"))
        << "apt-get install qemu-system-x86 mtools";
    for (const char* program : {"KVZ-XFER.EXE", "KVZFAULT.EXE", "SCRDUMP.EXE"})
      machine_.CopyProgram(program);
    std::filesystem::create_directories(machine_.Path("R"));
  }

  // A diskette image of `kilobytes` holding `board` at its root, line 46 naming B:\.
  std::string DisketteWithBoard(const DosBoard& board, int kilobytes) {
    std::string files = scratch_.path() + "b";
    WriteBoardFiles(files, "B:\\", board);
    std::string image = scratch_.path() + "B.IMG";
    Shell("mformat -C -f " + std::to_string(kilobytes) + " -i " + image + " :: && cd " + files +
          " && mcopy -i " + image + " PCBOARD.DAT KVZ-XFER.CFG DOWNLOAD.TXT ::/ && mcopy -i " +
          image + " kvz-xfer.pcb ::/KVZ-XFER.PCB" +
          (board.old_list.empty() ? "" : " && mcopy -i " + image + " XFERS.PCB ::/"));
    return image;
  }

  TempFolder scratch_;
  FreeDosMachine machine_;
};

TEST_F(FreeDos, TheListTableGivesTheSameListsAsOnTheHosts) { CheckListTable(machine_); }

TEST_F(FreeDos, TheScreenShowsTheBannerInColour7AndMessagesInColour12) { CheckScreen(machine_); }

// A board on a write-protected diskette: the run ends by itself with report 005, keeps the
// old list and shows no prompt. `plant` names a critical-error handler planted in the test
// build ("" for the real one); `used` gets the processor seconds the machine used.
bool EndsWithReport005(const std::string& image, const std::string& plant, int seconds,
                       double* used = nullptr) {
  FreeDosMachine machine;
  for (const char* program : {"KVZFAULT.EXE", "SCRDUMP.EXE"}) machine.CopyProgram(program);
  std::filesystem::create_directories(machine.Path("R"));
  machine.InsertDriveB(image, true);
  machine.Add("set PCBDAT=B:\\PCBOARD.DAT");
  machine.Add("set KVZ_FAULT_PLANT=" + plant);
  machine.AddRunWithScreen("WP", "C:\\KVZFAULT.EXE B:\\");
  bool ended = machine.Run(seconds);  // a prompt or a retry keeps the machine waiting
  if (used != nullptr) *used = machine.SecondsUsed();
  return ended && !machine.ShowsPrompt("WP") && KeptErrorLevel(machine.Path("R/WP.RC")) == 5 &&
         ReadFile(machine.Path("R/WP.OUT")).substr(0, 18) == "Runtime error 005 " &&
         Shell("mtype -i " + image + " ::/XFERS.PCB | grep -q 'the list of the previous run'");
}

// A write-protected diskette raises a critical error at the first write. The handler answers
// "fail", so that the call returns its error. Handlers that answer "abort" or "retry",
// planted in the test build, keep the machine waiting, and the check says so. The run that
// ends by itself sets the machine's time for the others: three times the processor time it
// used itself, which a loaded host does not change.
TEST_F(FreeDos, AWriteProtectedDisketteGivesReport005AndNoPrompt) {
  DosBoard board;
  board.old_list = "the list of the previous run\r\n";
  std::string image = DisketteWithBoard(board, 1440);
  double used = 0;
  EXPECT_TRUE(EndsWithReport005(image, "", 300, &used));
  int wait = std::max(20, 3 * static_cast<int>(std::ceil(used)));
  EXPECT_FALSE(EndsWithReport005(image, "int24-abort", wait));
  EXPECT_FALSE(EndsWithReport005(image, "int24-retry", wait));
}

// BaseDir on a drive without a diskette: every access is "not ready", which the handler
// fails like any other; the run ends by itself with the message for the settings file.
TEST_F(FreeDos, BaseDirOnAnEmptyDriveEndsTheRunWithoutAPrompt) {
  WriteBoard(machine_, "E", {});
  machine_.EmptyDriveB();
  machine_.Add("set PCBDAT=C:\\E\\PCBOARD.DAT");
  machine_.AddRunWithScreen("E", "C:\\KVZ-XFER.EXE B:\\");
  ASSERT_TRUE(machine_.Run(60)) << "a prompt or a hang kept the machine waiting";
  EXPECT_EQ(KeptErrorLevel(machine_.Path("R/E.RC")), 10);
  EXPECT_EQ(ReadFile(machine_.Path("R/E.OUT")), "");
  EXPECT_FALSE(machine_.ShowsPrompt("E"));
  bool message = false;
  for (const auto& row : ScreenRows(machine_.Path("R/E.SCR")))
    message = message || RowText(row) == "ERROR: KVZ-XFER.CFG not found, aborting ...";
  EXPECT_TRUE(message);
}

// A diskette with less room than the new list: report 101, the old list kept, no temporary
// file left, and a FAT that fsck.fat finds clean.
TEST_F(FreeDos, AFullDisketteGivesReport101AndKeepsTheList) {
  DosBoard board = BigBoard();
  for (int row = 0; row < 2000; ++row) board.template_text += "%DIR% %USER% %FILE% a row\r\n";
  std::string image = DisketteWithBoard(board, 360);
  // Fill the diskette to less than a third of the list (about 90 KB).
  std::string free_text = ShellOutput("mdir -i " + image + " :: | grep 'bytes free' | tr -dc 0-9");
  long room = std::atol(free_text.c_str()) - 20 * 1024;
  ASSERT_GT(room, 0) << free_text;
  WriteFile(scratch_.path() + "FILL.DAT", std::string(static_cast<size_t>(room), 'x'));
  ASSERT_TRUE(Shell("mcopy -i " + image + " " + scratch_.path() + "FILL.DAT ::/"));
  machine_.InsertDriveB(image, false);
  machine_.Add("set PCBDAT=B:\\PCBOARD.DAT");
  machine_.AddRunWithScreen("FULL", "C:\\KVZ-XFER.EXE B:\\");
  ASSERT_TRUE(machine_.Run(60));
  EXPECT_EQ(KeptErrorLevel(machine_.Path("R/FULL.RC")), 101);
  std::string out = ReadFile(machine_.Path("R/FULL.OUT"));
  EXPECT_EQ(out.substr(0, 18), "Runtime error 101 ") << out;
  EXPECT_TRUE(
      Shell("mtype -i " + image + " ::/XFERS.PCB | grep -q 'the list of the previous run'"));
  EXPECT_EQ(ShellOutput("mdir -b -i " + image + " :: | sort | tr '\\n' ' '"),
            "::/DOWNLOAD.TXT ::/FILL.DAT ::/KVZ-XFER.CFG ::/KVZ-XFER.PCB ::/PCBOARD.DAT "
            "::/XFERS.PCB ");
  EXPECT_TRUE(Shell("fsck.fat -n " + image + " >/dev/null"));
}

}  // namespace
}  // namespace e2e
