#include "web/newest_transfers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/log_line.h"
#include "tests/temp_folder.h"

namespace {

// The log's newest transfers as "FILE twins", newest first.
std::string Newest(const std::string& log, bool downloads, int count) {
  TempFolder folder;
  std::ofstream(folder.path() + "LOG", std::ios::binary) << log;
  std::vector<LoggedTransfer> newest;
  int error = ReadNewestTransfers(folder.path() + "LOG", downloads, count, &newest);
  if (error != 0) return "error " + std::to_string(error);
  std::string shown;
  for (const LoggedTransfer& t : newest)
    shown += t.transfer.file + " " + std::to_string(t.twins_before) + ";";
  return shown;
}

std::string Line(char kind, const std::string& file, const std::string& time = "18:30") {
  return LogLine(kind, "ANN", file, "12-22-26", time);
}

std::string Repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

TEST(NewestTransfers, TakesTheNewestOfTheKindToTheEndOfTheText) {
  std::string mixed = Line('U', "A") + Line('D', "B") + "no transfer\r\n" + Line('U', "C") +
                      Line('D', "D") + Line('U', "E");
  struct Case {
    const char* name;
    std::string log;
    bool downloads;
    int count;
    const char* newest;
  } cases[] = {
      {"uploads", mixed, false, 50, "E 0;C 0;A 0;"},
      {"all", mixed, true, 50, "E 0;D 0;C 0;B 0;A 0;"},
      {"held to the count", mixed, true, 2, "E 0;D 0;"},
      {"one", mixed, false, 1, "E 0;"},
      {"a Ctrl-Z ends the text", Line('U', "A") + "\x1A" + Line('U', "B"), false, 50, "A 0;"},
      {"a last line without its end", Line('U', "A") + Line('U', "B").substr(0, 30), false, 50,
       "B 0;A 0;"},
      // A lone LF is a byte of the line, as DOS reads it: two lines here are one, whose
      // fields after the name are B's.
      {"a lone LF", "(U),ANN,12-22-26,18:30,A,Z,0,900\n" + Line('U', "B"), false, 50, "B 0;"},
      {"empty", "", true, 50, ""},
      // Many lines that begin as uploads but have no date: the log is read again, each
      // line checked, rather than an entry lost.
      {"many that are none",
       Line('U', "A") + Line('U', "B") + Repeated("(U),X,13-45-26,18:30,F,Z,0,1\r\n", 300), true, 2,
       "B 0;A 0;"},
      // Lines alike to the byte are counted apart, each kind on its own.
      {"twins", Line('U', "A") + Line('D', "A") + Line('U', "A") + Line('U', "B") + Line('U', "A"),
       true, 50, "A 2;B 0;A 1;A 0;A 0;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Newest(c.log, c.downloads, c.count), c.newest) << c.name;
}

// Twins are counted among the transfers of their kind just before them, so that a line's
// count is the same after appends, and after a rotation that keeps its window.
TEST(NewestTransfers, TwinsAreCountedInAWindowOfTheirKind) {
  for (int between : {kTwinWindow - 1, kTwinWindow}) {
    std::string log = Line('U', "A");
    for (int i = 0; i < between; ++i) log += Line('U', "F" + std::to_string(i)) + Line('D', "A");
    log += Line('U', "A");
    EXPECT_EQ(Newest(log, true, 1), between < kTwinWindow ? "A 1;" : "A 0;") << between;
    EXPECT_EQ(Newest(log + Line('U', "G"), true, 2), "G 0;" + Newest(log, true, 1));
  }
}

TEST(NewestTransfers, AMissingLogIsAnError) {
  std::vector<LoggedTransfer> newest;
  EXPECT_NE(ReadNewestTransfers("/no/such/folder/LOG", false, 50, &newest), 0);
}

}  // namespace
