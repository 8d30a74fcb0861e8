#pragma once

#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace e2e {

/// The folder of the DOS build's programs: KVZ_DOS_DIR when set, else this build's.
std::string DosProgramsDir();

/// One headless DOSBox session over a folder of its own, which is drive C:. The commands go
/// into one batch file, C:\ALL.BAT, that the session runs and then leaves.
class DosBoxSession {
 public:
  DosBoxSession();
  /// The host folder of drive C:, with a trailing slash.
  const std::string& drive() const { return drive_.path(); }
  /// The host path of a name on C: ("B\\XFERS.PCB" or "B/XFERS.PCB").
  std::string Path(const std::string& dos_name) const;
  /// Copies a program of the DOS build to C:\.
  void CopyProgram(const std::string& name) const;
  /// Adds a line to the batch file.
  void Add(const std::string& line);
  /// Adds `command`, then keeps its errorlevel in the file `dos_name` on C:.
  void AddKeepingErrorLevel(const std::string& command, const std::string& dos_name);
  /// The shell command that runs the session, ended by SIGKILL after `seconds`.
  std::string Command(int seconds = 120) const;
  /// Writes the batch file and runs the session; true when DOSBox ended by itself in time.
  bool Run(int seconds = 120);

 private:
  TempFolder drive_;
  TempFolder settings_;
  std::vector<std::string> lines_;
};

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
