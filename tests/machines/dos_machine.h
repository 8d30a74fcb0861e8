#pragma once

#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace e2e {

/// The folder of the DOS build's programs: KVZ_DOS_DIR when set, else this build's.
std::string DosProgramsDir();

// What every DOS machine of the tests has: drive C: as a host folder, one batch file that
// it runs and then ends, the errorlevel each command left, and the screen SCRDUMP saved.
// The machines are written once, in Python, and driven here through their command lines:
// DOSBox on the folder and on an image of it (tests/machines/dosbox.py, dosbox.h), FreeDOS
// in QEMU (tests/machines/freedos.py, freedos_machine.h). They write the batch file and the
// errorlevel ladder onto drive C: (tests/machines/dos_drive.py), and their one limit is
// the machine's own progress (tests/machines/emulator.py).

/// A DOS machine whose drive C: is a host folder of its own. The commands go into one batch
/// file, C:\ALL.BAT, that the machine runs and then ends.
class DosSession {
 public:
  virtual ~DosSession() = default;
  /// The host folder of drive C:, with a trailing slash.
  const std::string& drive() const { return drive_.path(); }
  /// The host path of a name on C: ("B\\XFERS.PCB" or "B/XFERS.PCB").
  std::string Path(const std::string& dos_name) const;
  /// Copies a program of the DOS build to C:\.
  void CopyProgram(const std::string& name) const;
  /// Adds a line to the batch file.
  void Add(const std::string& line);
  /// Empties the batch file, for another run on the same drive.
  void ClearBatch() { lines_.clear(); }
  /// Adds `command`, then keeps its errorlevel in the file `dos_name` on C:.
  void AddKeepingErrorLevel(const std::string& command, const std::string& dos_name);
  /// Adds `command` on a cleared screen, with its standard output kept in C:\R\`name`.OUT,
  /// its errorlevel in C:\R\`name`.RC and the screen it leaves (SCRDUMP.EXE, copied to C:)
  /// in C:\R\`name`.SCR.
  void AddRunWithScreen(const std::string& name, const std::string& command);
  /// True when the screen kept for `name` shows DOS's question after a critical error.
  bool ShowsPrompt(const std::string& name) const;
  /// Runs the batch with `seconds` of the host's processor; true when the machine ended
  /// by itself within them and without stopping to wait for nothing.
  bool Run(int seconds = 120);
  /// The processor seconds that the last run which ended by itself used.
  double SecondsUsed() const { return seconds_used_; }

 protected:
  /// The machine's command line up to its arguments FOLDER BATCH SECONDS.
  virtual std::string MachineCommand() const = 0;
  /// The machine's options after them, each with a space in front.
  virtual std::string MachineOptions() const { return ""; }

 private:
  TempFolder drive_;
  TempFolder work_;
  std::vector<std::string> lines_;
  double seconds_used_ = 0;
};

/// `text` as one word of a shell command.
std::string Quoted(const std::string& text);

/// The errorlevel a session kept in a file, or -1 when it kept none.
int KeptErrorLevel(const std::string& path);

/// The names in a host folder, upper-cased and sorted, as DOS sees them.
std::vector<std::string> DosNames(const std::string& folder);

/// One cell of the text screen.
struct ScreenCell {
  char character;
  unsigned char colour;
};

/// The 25 rows of a screen that SCRDUMP saved.
std::vector<std::vector<ScreenCell>> ScreenRows(const std::string& path);
/// The text of a screen row, without trailing blanks.
std::string RowText(const std::vector<ScreenCell>& row);

}  // namespace e2e
