#pragma once

#include <string>
#include <vector>

#include "tests/e2e/run_binary.h"
#include "tests/log_line.h"

namespace e2e {

/// The banner every run shows first, as the screen gets it when it is not a terminal.
extern const char kBanner[];
/// The usage line after the banner for a wrong number of arguments.
extern const char kUsageLine[];

/// The bytes of a PCBOARD.DAT: 45 lines of the board's own, then `line46`, the log's name
/// (CR LF lines); every test's board file, and tests/machines/board.py's, is this one.
std::string BoardFileNaming(const std::string& line46);

/// A board in a temporary folder: PCBOARD.DAT whose line 46 names the log, and a BaseDir
/// with KVZ-XFER.CFG and the template. Each file is written only when a test sets it.
class Board {
 public:
  Board();
  /// The folder holding every file, with a trailing slash; it is also BaseDir.
  const std::string& dir() const { return folder_.path(); }
  /// A path inside the folder.
  std::string Path(const std::string& name) const { return dir() + name; }

  /// Writes PCBOARD.DAT with 45 filler lines and `line46` (CR LF lines).
  void SetLogPathLine(const std::string& line46);
  /// Writes KVZ-XFER.CFG as given.
  void SetConfig(const std::string& bytes);
  /// Writes the transfer log as given.
  void SetLog(const std::string& bytes);
  /// Writes the template as given.
  void SetTemplate(const std::string& bytes);
  /// Writes a previous "xfers.pcb", to check that a failed run keeps it.
  void SetOldList(const std::string& bytes);

  /// The produced list, or "<missing>".
  std::string List() const;
  /// Runs the program with BaseDir and PCBDAT pointing here, plus `extra` variables.
  RunResult Run(const Environment& extra = {}) const;
  /// The environment a run gets.
  Environment BoardEnvironment() const;
  /// True when no file but the given ones is in the folder.
  bool OnlyFiles(std::vector<std::string> expected) const;

 private:
  TempFolder folder_;
};

/// A log of `count` lines "(D),USER n,..." numbered from 1, each ending in CR LF.
std::string NumberedLog(int first, int count);

}  // namespace e2e
