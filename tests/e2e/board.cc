/*
 * Lays out a board's input files in a temporary folder, runs the program on them and reads back
 * the list. The setters write the bytes as given, except that the log's path is wrapped in a whole
 * board file. A file that no setter wrote is absent, which lets a test leave one out.
 */
#include "tests/e2e/board.h"

#include <algorithm>

namespace e2e {

const char kBanner[] =
    "\n"
    "--------------------------------------------------\n"
    " quorvil vemtrak v2.OO, external list compiler\n"
    " written for sysops of PCBoard systems; free to use\n"
    "--------------------------------------------------\n";
const char kUsageLine[] = "This one is for use with the KVZ VEMTRAK PPE only!\n";

Board::Board() = default;

std::string BoardFileNaming(const std::string& line46) {
  std::string dat = "*** PCBoard Version 15.0 data file ***\r\n";
  for (int line = 2; line <= 45; ++line) dat += "LINE " + std::to_string(line) + "\r\n";
  return dat + line46 + "\r\n";
}

void Board::SetLogPathLine(const std::string& line46) {
  WriteFile(Path("PCBOARD.DAT"), BoardFileNaming(line46));
}

void Board::SetConfig(const std::string& bytes) { WriteFile(Path("KVZ-XFER.CFG"), bytes); }
void Board::SetLog(const std::string& bytes) { WriteFile(Path("DOWNLOAD.TXT"), bytes); }
void Board::SetTemplate(const std::string& bytes) { WriteFile(Path("kvz-xfer.pcb"), bytes); }
void Board::SetOldList(const std::string& bytes) { WriteFile(Path("xfers.pcb"), bytes); }

std::string Board::List() const { return ReadFile(Path("xfers.pcb")); }

Environment Board::BoardEnvironment() const { return {"PCBDAT=" + Path("PCBOARD.DAT")}; }

RunResult Board::Run(const Environment& extra) const {
  Environment environment = BoardEnvironment();
  environment.insert(environment.end(), extra.begin(), extra.end());
  return e2e::Run({dir()}, environment);
}

bool Board::OnlyFiles(std::vector<std::string> expected) const {
  // The comparison goes by position, so sorting lets callers give the names in whatever order they
  // like.
  std::sort(expected.begin(), expected.end());
  return ListFolder(dir()) == expected;
}

std::string NumberedLog(int first, int count) {
  std::string log;
  // `first` sets the starting number: 5 with a count of 3 gives users 5, 6 and 7.
  for (int n = first; n < first + count; ++n) {
    std::string number = std::to_string(n);
    log += LogLine('D', "USER " + number, "FILE" + number + ".ZIP", "08-14-96", "21:05", "1150");
  }
  return log;
}

}  // namespace e2e
