/*
 * Drives the built program from end to end on a Board and checks what the run leaves: the exit
 * code, standard output, the screen text on standard error, the list and, in some tests, the exact
 * set of files. Outside the table of list layouts, a test first fills the Board with the shared
 * typical set-up and then replaces or breaks a part of it, so the set-up has to come first. An old
 * list planted before a failing run shows afterwards whether that run touched it. Refusals and
 * list layouts come from tables: one body runs per case on a Board of its own, so cases share no
 * state.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/board.h"
#include "tests/e2e/list_cases.h"

namespace e2e {
namespace {

// The heading holds no macro, so it passes through unchanged and uses up no entry; the ten rows
// after it match the count of 10 in the typical configuration.
const std::string kRows10 = [] {
  std::string rows = "@X0F  Recent transfers\r\n";
  for (int row = 0; row < 10; ++row) rows += "%DIR% %FILE% by %USER% on %DATE%\r\n";
  return rows;
}();

// A board ready for a complete run: ten entries, two labels, a heading and ten rows.
void SetUpTypicalBoard(Board& board, const std::string& log) {
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  // The count of entries, then the word for a (D) entry, then the word for a (U) entry.
  board.SetConfig("10\r\nDOWN\r\nUP\r\n");
  board.SetLog(log);
  board.SetTemplate(kRows10);
}

TEST(Run, TypicalRunFillsTheNewestTenEntriesOldestFirst) {
  Board board;
  std::string log;
  // Multiples of 3 are uploads, so both words turn up among the last ten: 991 % 3 is 1 and gives
  // "DOWN F991.ZIP", while 993 gives "UP F993.ZIP".
  for (int n = 1; n <= 1000; ++n) {
    log += std::string(n % 3 == 0 ? "(U)" : "(D)") + ",USER " + std::to_string(n) + ",08-14-96," +
           "21:05,F" + std::to_string(n) + ".ZIP,Z,0,1150\r\n";
  }
  SetUpTypicalBoard(board, log);
  RunResult result = board.Run();
  std::string expected = "@X0F  Recent transfers\r\n";
  for (int n = 991; n <= 1000; ++n) {
    expected += std::string(n % 3 == 0 ? "UP" : "DOWN") + " F" + std::to_string(n) +
                ".ZIP by USER " + std::to_string(n) + " on 08-14-96\r\n";
  }
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, kBanner);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(board.List(), expected);
  // The exact set also proves that no temporary file outlives a successful run.
  EXPECT_TRUE(board.OnlyFiles(
      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.pcb"}));
}

struct AbortCase {
  const char* name;
  // Runs on a board that is already complete, so a case spoils just what it names; `base_dir` is
  // the argument the program will get and may be changed too.
  void (*prepare)(Board&, Environment&, std::string& base_dir);
  std::string message;  // after "ERROR: "; a "@" stands for the board's folder
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name; without it a
// failure would print the struct's raw bytes.
void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class Abort : public testing::TestWithParam<AbortCase> {};

TEST_P(Abort, ShowsTheMessageAndWritesNothing) {
  Board board;
  SetUpTypicalBoard(board, NumberedLog(1, 20));
  board.SetOldList("old list\r\n");
  Environment environment = board.BoardEnvironment();
  // File names are joined straight onto this argument, so its last separator matters: the case
  // that drops it ends in "not found".
  std::string base_dir = board.dir();
  GetParam().prepare(board, environment, base_dir);
  // The qualifier is needed: inside a test body a plain Run would find the private member of
  // testing::Test first.
  RunResult result = e2e::Run({base_dir}, environment);
  std::string message = GetParam().message;
  // The search starts at the front again after each replacement, so it relies on a folder name
  // without "@".
  for (size_t at = message.find('@'); at != std::string::npos; at = message.find('@')) {
    message.replace(at, 1, board.dir());
  }
  EXPECT_EQ(result.exit_code, 10);
  EXPECT_EQ(result.err, std::string(kBanner) + "ERROR: " + message + "\n\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(board.List(), "old list\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Abort,
    testing::Values(
        AbortCase{"PcbdatUnset", [](Board&, Environment& e, std::string&) { e.clear(); },
                  "Environment variable \"PCBDAT\" not set, aborting ..."},
        AbortCase{"PcbdatEmpty", [](Board&, Environment& e, std::string&) { e = {"PCBDAT="}; },
                  "Environment variable \"PCBDAT\" not set, aborting ..."},
        AbortCase{
            "BoardFileMissing",
            [](Board& b, Environment& e, std::string&) { e = {"PCBDAT=" + b.Path("NONE.DAT")}; },
            "PCBOARD.DAT not found, aborting ..."},
        AbortCase{"BoardFileIsAFolder",
                  [](Board& b, Environment& e, std::string&) { e = {"PCBDAT=" + b.dir()}; },
                  "PCBOARD.DAT not found, aborting ..."},
        AbortCase{"ConfigMissing",
                  [](Board& b, Environment&, std::string&) {
                    std::remove(b.Path("KVZ-XFER.CFG").c_str());
                  },
                  "KVZ-XFER.CFG not found, aborting ..."},
        AbortCase{"BaseDirGluedWithoutSeparator",
                  [](Board&, Environment&, std::string& base) { base.pop_back(); },
                  "KVZ-XFER.CFG not found, aborting ..."},
        // Truncated at 255, the name would be that of a file that exists: it must not be opened.
        AbortCase{"BaseDirTooLongForTheName",
                  [](Board& b, Environment&, std::string& base) {
                    // Repeated slashes still name the same folder. 244 characters plus the 12 of
                    // KVZ-XFER.CFG make 256, one too many; cut at 255 the name would end in
                    // KVZ-XFER.CF, the usable file written next. The base must not be longer than
                    // 244 beforehand, or the unsigned subtraction wraps.
                    base += std::string(244 - base.size(), '/');
                    WriteFile(b.Path("KVZ-XFER.CF"), "10\r\nD\r\nU\r\n");
                  },
                  "KVZ-XFER.CFG not found, aborting ..."},
        AbortCase{"LogMissing",
                  [](Board& b, Environment&, std::string&) {
                    std::remove(b.Path("DOWNLOAD.TXT").c_str());
                  },
                  "\"DOWNLOAD.TXT\" not found (used path/file: @DOWNLOAD.TXT), aborting ..."},
        AbortCase{"BoardFileShorterThan46Lines",
                  [](Board& b, Environment&, std::string&) {
                    WriteFile(b.Path("PCBOARD.DAT"), "one\r\n");
                  },
                  "\"DOWNLOAD.TXT\" not found (used path/file: ), aborting ..."}),
    [](const testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST(Run, TheLogMessageIsCutWithItsPathAt255) {
  Board board;
  SetUpTypicalBoard(board, "");
  // The text before the path takes 49 characters, which leaves 206 for the path. The 240 letters
  // alone exceed that, so the cut falls inside the path however short the folder's name is.
  std::string long_path = board.dir() + std::string(240, 'p');
  board.SetLogPathLine(long_path);
  RunResult result = board.Run();
  std::string message = "ERROR: \"DOWNLOAD.TXT\" not found (used path/file: " + long_path;
  EXPECT_EQ(result.exit_code, 10);
  // The closing words are lost with the rest of the path, and one line end follows instead of the
  // usual two.
  EXPECT_EQ(result.err, std::string(kBanner) + message.substr(0, 255) + "\n");
}

TEST(Run, ControlBytesInANameAreShownAsQuestionMarksOnATerminalOnly) {
  SKIP_FOR_WINDOWS_BUILD("a pseudo-terminal");
  Board board;
  SetUpTypicalBoard(board, "");
  board.SetLogPathLine("/gone/\x1b[2J\aLOG\x7f");
  Environment environment = board.BoardEnvironment();
  // Keeps the program's own colour sequences off the terminal, so the check below can demand that
  // no escape byte appears at all.
  environment.push_back("NO_COLOR=1");
  const std::string message = "ERROR: \"DOWNLOAD.TXT\" not found (used path/file: /gone/";
  RunResult on_terminal = RunOnTerminal({board.dir()}, environment);
  EXPECT_EQ(on_terminal.exit_code, 10);
  // ESC, BEL and DEL each become one "?", while the printable "[2J" stays. The terminal turns the
  // line feed into CR LF.
  EXPECT_NE(on_terminal.err.find(message + "?[2J?LOG?), aborting ...\r\n"), std::string::npos)
      << on_terminal.err;
  EXPECT_EQ(on_terminal.err.find('\x1b'), std::string::npos);
  RunResult piped = board.Run({"NO_COLOR=1"});
  EXPECT_EQ(piped.err, std::string(kBanner) + message + "\x1b[2J\aLOG\x7f), aborting ...\n\n");
}

// One complete run per case, from the table the DOS build runs too.
class List : public testing::TestWithParam<ListCase> {};

TEST_P(List, IsExactlyAsExpected) {
  Board board;
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig(GetParam().config);
  board.SetLog(GetParam().log);
  board.SetTemplate(GetParam().template_text);
  RunResult result = board.Run();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(board.List(), GetParam().list);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, List, testing::ValuesIn(ListCases()),
                         [](const testing::TestParamInfo<ListCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Run, AVeryLongLogStillGivesItsNewestEntries) {
  Board board;
  SetUpTypicalBoard(board, NumberedLog(1, 40000));
  // Two rows and a count of 2 replace the typical ten, so just the last two of 40000 entries may
  // appear, the older one first.
  board.SetTemplate("%USER%\r\n%USER%\r\n");
  board.SetConfig("2\r\nD\r\nU\r\n");
  RunResult result = board.Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(board.List(), "USER 39999\r\nUSER 40000\r\n");
}

TEST(Run, AMissingTemplateStopsWithReport2AndKeepsTheOldList) {
  Board board;
  SetUpTypicalBoard(board, NumberedLog(1, 3));
  std::remove(board.Path("kvz-xfer.pcb").c_str());
  board.SetOldList("old list\r\n");
  RunResult result = board.Run();
  EXPECT_EQ(result.exit_code, 2);
  // The exit code repeats the report's number; the report goes to standard output, the readable
  // reason to standard error.
  EXPECT_EQ(result.out, "Runtime error 002 at 0004:0010.\r\n");
  EXPECT_EQ(result.err, std::string(kBanner) + board.Path("kvz-xfer.pcb") + ": file not found\n");
  EXPECT_EQ(board.List(), "old list\r\n");
  EXPECT_TRUE(board.OnlyFiles({"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "xfers.pcb"}));
}

TEST(Run, ABadCountStopsWithReport106) {
  Board board;
  SetUpTypicalBoard(board, NumberedLog(1, 3));
  // A number with letters after it is refused as a whole, not read as 12.
  board.SetConfig("12abc\r\nD\r\nU\r\n");
  RunResult result = board.Run();
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_EQ(result.out, "Runtime error 106 at 0002:0020.\r\n");
  EXPECT_EQ(result.err, std::string(kBanner) + board.Path("KVZ-XFER.CFG") +
                            ": the first item is not a number\n");
  // No old list was planted here, so this shows that the failed run did not begin one.
  EXPECT_EQ(board.List(), "<missing>");
}

TEST(Run, AFailedWriteKeepsTheOldListAndLeavesNoTemporaryFile) {
  SKIP_FOR_WINDOWS_BUILD("a file-size limit");
  Board board;
  SetUpTypicalBoard(board, NumberedLog(1, 20));
  board.SetOldList("old list\r\n");
  std::string big_template;
  // Even with %USER% replaced by nothing a row takes 21 bytes, so 5000 rows need at least 105000,
  // above the limit of 100000 set below.
  for (int i = 0; i < 5000; ++i) big_template += "%USER% row of a long list\r\n";
  board.SetTemplate(big_template);
  RunOptions options;
  options.file_size_limit = 100000;  // below what the list needs, above every input file
  RunResult result = e2e::Run({board.dir()}, board.BoardEnvironment(), options);
  EXPECT_EQ(result.exit_code, 101);
  // Compares the report up to its number and leaves the address after it open.
  EXPECT_EQ(result.out.substr(0, 18), "Runtime error 101 ");
  EXPECT_EQ(board.List(), "old list\r\n");
  EXPECT_TRUE(board.OnlyFiles(
      {"PCBOARD.DAT", "KVZ-XFER.CFG", "DOWNLOAD.TXT", "kvz-xfer.pcb", "xfers.pcb"}));
}

}  // namespace
}  // namespace e2e
