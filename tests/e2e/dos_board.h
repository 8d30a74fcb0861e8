#pragma once

#include <string>
#include <vector>

#include "tests/e2e/board.h"
#include "tests/machines/dos_machine.h"

// The boards the DOS build's tests lay out on a DOS machine's drive C:, and the checks that
// every DOS machine runs alike (DOSBox on a folder and on an image, FreeDOS).
namespace e2e {

/// The names a board holds after a clean run.
extern const std::vector<std::string> kBoardFiles;

/// A board's files; the list of the previous run is missing when `old_list` is empty.
struct DosBoard {
  std::string config = "3\r\nDOWN\r\nUP\r\n";
  std::string log = NumberedLog(1, 20);
  std::string template_text = "%DIR% %USER% %FILE%\r\n%DIR% %USER% %FILE%\r\n";
  std::string old_list;
};

/// Writes a board's files into the host folder `host`, whose DOS name is `dos` ("C:\\B\\").
void WriteBoardFiles(const std::string& host, const std::string& dos, const DosBoard& board);
/// Writes a board into C:\`folder`: PCBOARD.DAT names C:\`folder`\DOWNLOAD.TXT on line 46.
void WriteBoard(const DosSession& session, const std::string& folder, const DosBoard& board);
/// Runs `program` on the board in C:\`folder`, its standard output to C:\R\`folder`.OUT and
/// its errorlevel to C:\R\`folder`.RC.
void AddRun(DosSession& session, const std::string& folder,
            const std::string& program = "KVZ-XFER.EXE");

/// What a run on a board left.
struct Outcome {
  int exit_code;
  std::string out;
  std::string list;
  std::vector<std::string> files;
};
/// The outcome of the run that AddRun added for `folder`.
Outcome OutcomeOf(const DosSession& session, const std::string& folder);

/// A big board: several reads of the log and several writes of the list.
DosBoard BigBoard();

/// The table every host build runs: the list, the errorlevel, standard output and the files.
void CheckListTable(DosSession& session);
/// What each row of the screen shows and in which colour (the attribute of its first
/// character): the banner in colour 7, messages in colour 12, on the background found there.
void CheckScreen(DosSession& session);

}  // namespace e2e
