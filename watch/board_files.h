#pragma once

#include <string>
#include <vector>

/// A file whose change makes the list out of date.
struct BoardFile {
  std::string label;           ///< how the reports name it: the name as the board gave it
  std::string folder;          ///< the host folder that holds it
  std::string name;            ///< its name in that folder, matched without regard to case
  bool names_the_log = false;  ///< the board's configuration: its line 46 names the log
};

/// The files a run of kvz-xfer reads for `base_dir`: the file PCBDAT names, the transfer log
/// its line 46 names (when it can be read), KVZ-XFER.CFG and kvz-xfer.pcb.
std::vector<BoardFile> FindBoardFiles(const std::string& base_dir);

/// The board as the watcher understood it, for its first line: PCBDAT's value, BaseDir and
/// the log on line 46, each with the host name it maps to, then each setting that cannot be
/// right in words. `problems` counts those.
std::string DescribeBoard(const std::string& base_dir, int* problems);

/// The nearest folder at or above `folder` that exists, or "" when none does.
std::string NearestExistingFolder(const std::string& folder);
