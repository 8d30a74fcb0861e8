/*
 * Runs the program on a host folder that plays DOS drive C:, with paths given in DOS form. The
 * fixture lays out a small board under upper-case names, and the tests compare exit codes, output
 * and the files left. Only an environment variable ties the drive letter to the folder, so a test
 * can leave a drive unknown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

// A board as a DOS emulator keeps it: drive C: is a folder, the names are upper case.
class DosBoard : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_FOR_WINDOWS_BUILD("DOS names on a POSIX host; Windows reads them itself");
    std::filesystem::create_directories(drive_.path() + "PCB/MAIN");
    std::filesystem::create_directories(drive_.path() + "PPE/KVZ");
    WriteFile(Path("PCB/MAIN/PCBOARD.DAT"), BoardFileNaming("C:\\PCB\\MAIN\\DOWNLOAD.TXT"));
    WriteFile(Path("PCB/MAIN/DOWNLOAD.TXT"), NumberedLog(1, 30));
    WriteFile(Path("PPE/KVZ/KVZ-XFER.CFG"), "2\r\nD\r\nU\r\n");
    WriteFile(Path("PPE/KVZ/KVZ-XFER.PCB"), "%USER%,%USER%\r\n");
  }

  std::string Path(const std::string& name) const { return drive_.path() + name; }

  // This name hides e2e::Run, hence the qualified call in the body.
  RunResult Run(const std::string& base_dir = "C:\\PPE\\KVZ\\") const {
    return e2e::Run({base_dir},
                    {"PCBDAT=C:\\PCB\\MAIN\\PCBOARD.DAT", "KVZ_DRIVE_C=" + drive_.path()});
  }

  TempFolder drive_;
};

TEST_F(DosBoard, RunsOnDosNamesAndUpperCaseFiles) {
  RunResult result = Run();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The log has 30 entries and the count is 2, so entries 29 and 30 fill the two fields. With no
  // earlier list, the new one gets its lower-case name.
  EXPECT_EQ(ReadFile(Path("PPE/KVZ/xfers.pcb")), "USER 29,USER 30\r\n");
  EXPECT_EQ(ListFolder(Path("PPE/KVZ")),
            (std::vector<std::string>{"KVZ-XFER.CFG", "KVZ-XFER.PCB", "xfers.pcb"}));
}

TEST_F(DosBoard, AnExistingUpperCaseListIsTheOneReplaced) {
  WriteFile(Path("PPE/KVZ/XFERS.PCB"), "old\r\n");
  RunResult result = Run("c:\\ppe\\kvz\\");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFile(Path("PPE/KVZ/XFERS.PCB")), "USER 29,USER 30\r\n");
  // A lower-case xfers.pcb made beside the old list would show up here as a fourth name.
  EXPECT_EQ(ListFolder(Path("PPE/KVZ")),
            (std::vector<std::string>{"KVZ-XFER.CFG", "KVZ-XFER.PCB", "XFERS.PCB"}));
}

TEST_F(DosBoard, ABaseDirWithoutSeparatorIsStillGlued) {
  // C:\PPE\KVZ names C:\PPE\KVZKVZ-XFER.CFG, which is missing.
  RunResult result = Run("C:\\PPE\\KVZ");
  EXPECT_EQ(result.exit_code, 10);
  EXPECT_EQ(result.err, std::string(kBanner) + "ERROR: KVZ-XFER.CFG not found, aborting ...\n\n");
}

TEST_F(DosBoard, AMissingDriveVariableIsAFileThatCannotBeFound) {
  RunResult result = e2e::Run({"C:\\PPE\\KVZ\\"}, {"PCBDAT=C:\\PCB\\MAIN\\PCBOARD.DAT"});
  EXPECT_EQ(result.exit_code, 10);
  EXPECT_EQ(result.err, std::string(kBanner) + "ERROR: PCBOARD.DAT not found, aborting ...\n\n");
  WriteFile(Path("PCB/MAIN/PCBOARD.DAT"), std::string(45, '\r') + "D:\\PCB\\DOWNLOAD.TXT\r\n");
  result = Run();
  EXPECT_EQ(result.exit_code, 10);
  EXPECT_EQ(result.err,
            std::string(kBanner) +
                "ERROR: \"DOWNLOAD.TXT\" not found (used path/file: D:\\PCB\\DOWNLOAD.TXT), "
                "aborting ...\n\n");
}

TEST_F(DosBoard, ReportsShowTheNameAsGiven) {
  std::filesystem::remove(Path("PPE/KVZ/KVZ-XFER.PCB"));
  RunResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.out, "Runtime error 002 at 0004:0010.\r\n");
  // The report keeps the DOS path as passed, not the host folder behind it.
  EXPECT_EQ(result.err, std::string(kBanner) + "C:\\PPE\\KVZ\\kvz-xfer.pcb: file not found\n");
}

}  // namespace
}  // namespace e2e
