/*
 * Checks ResolveName against a real folder tree, with drive C set to a temporary folder and drive
 * D unset. Each test resolves a name and compares the whole host path, or only the error when one
 * is expected. The tree holds names that differ only in case, so it needs a file system that tells
 * them apart.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/error_numbers.h"
#include "host/file_system.h"
#include "tests/temp_folder.h"

namespace {

class DosNames : public testing::Test {
 protected:
  void SetUp() override {
    // Parents come before their children, because create_directory makes one level only.
    for (const char* folder : {"/PCB", "/PCB/MAIN", "/ppe", "/ppe/kvz", "/Both", "/both"}) {
      std::filesystem::create_directory(root_ + folder);
    }
    for (const char* file :
         {"/PCB/MAIN/DOWNLOAD.TXT", "/ppe/kvz/KVZ-XFER.CFG", "/ppe/kvz/kvz-xfer.cfg", "/Both/X",
          "/both/x", "/both/X.TXT", "/both/x.Txt"}) {
      std::ofstream(root_ + file) << "x";
    }
    setenv("KVZ_DRIVE_C", root_.c_str(), 1);
    // A drive D set in the caller's environment, or by an earlier test, would spoil the
    // unset-drive test.
    unsetenv("KVZ_DRIVE_D");
  }

  std::string Resolve(const std::string& name, int expected_error = 0) {
    char host_name[host::kMaxHostName];
    EXPECT_EQ(host::ResolveName(name.c_str(), host_name, sizeof host_name), expected_error) << name;
    return expected_error == 0 ? std::string(host_name) : "";
  }

  // Must stay declared before root_, whose initializer reads it.
  TempFolder folder_;
  // The drive's folder, without the trailing slash.
  const std::string root_ = folder_.path().substr(0, folder_.path().size() - 1);
};

TEST_F(DosNames, Translation) {
  struct Case {
    std::string name;
    std::string host_name;  // "@" stands for the drive's folder
  } cases[] = {
      {"C:\\PCB\\MAIN\\DOWNLOAD.TXT", "@/PCB/MAIN/DOWNLOAD.TXT"},
      {"c:\\pcb\\main\\download.txt", "@/PCB/MAIN/DOWNLOAD.TXT"},
      {"C:PCB\\MAIN", "@/PCB/MAIN"},
      {"C:/ppe/KVZ/xfers.pcb", "@/ppe/kvz/xfers.pcb"},
      // An exact match wins; otherwise the first of the case variants in byte order.
      {"C:\\ppe\\kvz\\kvz-xfer.cfg", "@/ppe/kvz/kvz-xfer.cfg"},
      {"C:\\ppe\\kvz\\Kvz-Xfer.Cfg", "@/ppe/kvz/KVZ-XFER.CFG"},
      {"C:\\BOTH\\x", "@/Both/X"},
      {"C:\\both\\x.txt", "@/both/X.TXT"},
      // From the first missing part on, the name stays as written.
      {"C:\\NONE\\Sub\\File", "@/NONE/Sub/File"},
      {"C:\\PCB\\Missing.TXT", "@/PCB/Missing.TXT"},
  };
  for (const Case& c : cases) {
    std::string expected = c.host_name;
    expected.replace(0, 1, root_);
    EXPECT_EQ(Resolve(c.name), expected);
  }
}

TEST_F(DosNames, PlainHostPathsNeedNoTranslation) {
  EXPECT_EQ(Resolve(root_ + "/PCB/MAIN/DOWNLOAD.TXT"), root_ + "/PCB/MAIN/DOWNLOAD.TXT");
  // The root exists as written, so only the parts below it are matched by case.
  EXPECT_EQ(Resolve(root_ + "/pcb/main/download.txt"), root_ + "/PCB/MAIN/DOWNLOAD.TXT");
  EXPECT_EQ(Resolve("relative/name"), "relative/name");
  EXPECT_EQ(Resolve(""), "");
}

TEST_F(DosNames, AnUnsetDriveCannotBeFound) {
  Resolve("D:\\PCB\\MAIN\\DOWNLOAD.TXT", host::kPathNotFound);
  // An empty variable counts as no drive at all; otherwise "d:\x" would become "/x" on the host's
  // root.
  setenv("KVZ_DRIVE_D", "", 1);
  Resolve("d:\\x", host::kPathNotFound);
}

}  // namespace
