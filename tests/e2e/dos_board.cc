/*
 * Prepares boards inside a DOS session's folder, queues the program's runs as batch lines and
 * checks what they left behind. The order is fixed: write the boards, add the runs, call the
 * session's Run once, then read the results. Each board has a folder named alike on the host and
 * under C:, while captured output and exit codes go to the shared folder R. CheckListTable
 * compares finished lists, and CheckScreen compares the text and colours of dumped screens.
 */
#include "tests/e2e/dos_board.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/board.h"
#include "tests/e2e/list_cases.h"

namespace e2e {

// Sorted and in upper case, since the vector is compared as a whole with what DosNames returns.
const std::vector<std::string> kBoardFiles = {"DOWNLOAD.TXT", "KVZ-XFER.CFG", "KVZ-XFER.PCB",
                                              "PCBOARD.DAT", "XFERS.PCB"};

void WriteBoardFiles(const std::string& host, const std::string& dos, const DosBoard& board) {
  std::filesystem::create_directories(host);
  // The log's path is written as DOS will see it, while the file itself goes to the host folder.
  WriteFile(host + "/PCBOARD.DAT", BoardFileNaming(dos + "DOWNLOAD.TXT"));
  WriteFile(host + "/KVZ-XFER.CFG", board.config);
  WriteFile(host + "/DOWNLOAD.TXT", board.log);
  WriteFile(host + "/kvz-xfer.pcb", board.template_text);
  // An empty old_list means no earlier list at all, not an empty file.
  if (!board.old_list.empty()) WriteFile(host + "/XFERS.PCB", board.old_list);
}

void WriteBoard(const DosSession& session, const std::string& folder, const DosBoard& board) {
  WriteBoardFiles(session.Path(folder), "C:\\" + folder + "\\", board);
}

void AddRun(DosSession& session, const std::string& folder, const std::string& program) {
  std::filesystem::create_directories(session.Path("R"));
  // For folder L0 this sets PCBDAT=C:\L0\PCBOARD.DAT, and R receives L0.OUT and L0.RC. A folder
  // used for two runs in one session would have the first run's results overwritten.
  session.Add("set PCBDAT=C:\\" + folder + "\\PCBOARD.DAT");
  session.AddKeepingErrorLevel(
      "C:\\" + program + " C:\\" + folder + "\\ > C:\\R\\" + folder + ".OUT",
      "R\\" + folder + ".RC");
}

Outcome OutcomeOf(const DosSession& session, const std::string& folder) {
  return {KeptErrorLevel(session.Path("R/" + folder + ".RC")),
          ReadFile(session.Path("R/" + folder + ".OUT")),
          ReadFile(session.Path(folder + "/XFERS.PCB")), DosNames(session.Path(folder))};
}

DosBoard BigBoard() {
  DosBoard board;
  board.config = "10\r\nD\r\nU\r\n";
  // The log holds 3000 lines although the configuration asks for 10.
  board.log = NumberedLog(1, 3000);
  board.template_text.clear();
  for (int row = 0; row < 300; ++row) board.template_text += "%DIR% %USER% %FILE% a row\r\n";
  board.old_list = "the list of the previous run\r\n";
  return board;
}

void CheckListTable(DosSession& session) {
  const std::vector<ListCase>& cases = ListCases();
  // The cases share one session, so their runs are only queued here; index 0 becomes folder L0.
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string folder = "L" + std::to_string(i);
    WriteBoard(session, folder, {cases[i].config, cases[i].log, cases[i].template_text, ""});
    AddRun(session, folder);
  }
  ASSERT_TRUE(session.Run());
  for (size_t i = 0; i < cases.size(); ++i) {
    Outcome outcome = OutcomeOf(session, "L" + std::to_string(i));
    EXPECT_EQ(outcome.exit_code, 0) << cases[i].name;
    EXPECT_EQ(outcome.out, "") << cases[i].name;
    EXPECT_EQ(outcome.list, cases[i].list) << cases[i].name;
    EXPECT_EQ(outcome.files, kBoardFiles) << cases[i].name;
  }
}

void CheckScreen(DosSession& session) {
  WriteBoard(session, "S", {});
  struct Case {
    const char* name;
    std::string setting;     // the batch line before the run
    std::string background;  // the screen is painted first, "" for DOSBox's black
    std::string last_line;   // the program's last line on the screen
    unsigned char last_colour;
  } cases[] = {
      {"UNSET", "set PCBDAT=", "", "ERROR: Environment variable \"PCBDAT\" not set, aborting ...",
       0x0C},
      {"ONBLUE", "set PCBDAT=", "1", "ERROR: Environment variable \"PCBDAT\" not set, aborting ...",
       0x1C},
      {"NOFILE", "set PCBDAT=C:\\NONE.DAT", "", "ERROR: PCBOARD.DAT not found, aborting ...", 0x0C},
      {"USAGE", "", "", "This one is for use with the KVZ VEMTRAK PPE only!", 0x07},
  };
  for (const Case& c : cases) {
    session.Add("cls");
    if (!c.background.empty()) session.Add("C:\\SCRDUMP.EXE /PAINT " + c.background);
    // An empty setting keeps the PCBDAT of the case before, so USAGE runs with C:\NONE.DAT and
    // still has to show the usage line, not the file error.
    if (!c.setting.empty()) session.Add(c.setting);
    std::string argument = std::string(c.name) == "USAGE" ? "" : " C:\\S\\";
    session.AddKeepingErrorLevel("C:\\KVZ-XFER.EXE" + argument + " > C:\\R\\" + c.name + ".OUT",
                                 std::string("R\\") + c.name + ".RC");
    // The dump has to come before the next case's cls wipes the screen.
    session.Add(std::string("C:\\SCRDUMP.EXE C:\\R\\") + c.name + ".SCR");
  }
  // R must exist before the session runs, as the redirections write into it.
  std::filesystem::create_directories(session.Path("R"));
  ASSERT_TRUE(session.Run());
  for (const Case& c : cases) {
    auto rows = ScreenRows(session.Path(std::string("R/") + c.name + ".SCR"));
    ASSERT_EQ(rows.size(), 25u) << c.name;
    // The high four bits of a colour byte are the background, the low four the foreground: the
    // banner on blue is 0x10 | 0x07 = 0x17.
    unsigned char background = c.background.empty() ? 0x00 : 0x10;
    int title = -1;
    for (int row = 0; row < 25; ++row) {
      if (RowText(rows[row]) == " quorvil vemtrak v2.OO, external list compiler") title = row;
    }
    // The banner's row is searched for, not assumed; these bounds keep rows title - 1 to title + 3
    // inside the 25.
    ASSERT_GE(title, 1) << c.name;
    ASSERT_LE(title + 4, 24) << c.name;
    EXPECT_EQ(RowText(rows[title - 1]), std::string(50, '-')) << c.name;
    EXPECT_EQ(RowText(rows[title + 1]), " written for sysops of PCBoard systems; free to use");
    EXPECT_EQ(RowText(rows[title + 2]), std::string(50, '-')) << c.name;
    for (int row = title - 1; row <= title + 2; ++row)
      EXPECT_EQ(rows[row][1].colour, background | 0x07) << c.name << " row " << row;
    EXPECT_EQ(RowText(rows[title + 3]), c.last_line) << c.name;
    EXPECT_EQ(rows[title + 3][0].colour, c.last_colour) << c.name;
    EXPECT_EQ(ReadFile(session.Path(std::string("R/") + c.name + ".OUT")), "") << c.name;
    // Colour 0x07 marks the usage case, which ends with 0; the three error cases end with 10.
    EXPECT_EQ(KeptErrorLevel(session.Path(std::string("R/") + c.name + ".RC")),
              c.last_colour == 0x07 ? 0 : 10)
        << c.name;
  }
}

}  // namespace e2e
