#pragma once

#include <string>
#include <vector>

/// A file whose change makes the list out of date.
struct WatchedFile {
  std::string given;   ///< its name as a run is given it, DOS names included
  std::string shown;   ///< how reports name it: `given`, or for BaseDir's files the name alone
  std::string folder;  ///< the host folder that holds it
  std::string name;    ///< its name in that folder, matched without regard to case
  bool names_the_log = false;  ///< the board's configuration: its line 46 names the log
  bool is_the_log = false;     ///< the transfer log itself
  bool is_a_dir_file = false;  ///< one of the DIR files the feed takes descriptions from

  /// Its host path, which tells it apart from the others.
  std::string HostPath() const { return folder + "/" + name; }
};

/// The files a run of kvz-xfer reads for `base_dir` (run_inputs::kInputs): the file PCBDAT
/// names, the transfer log its line 46 names (when it can be read), KVZ-XFER.CFG and
/// kvz-xfer.pcb; and the feed's `dir_files` (DOS names included), which the list needs not.
/// A board's file that cannot be read (but is there) leaves its log out, said in `problem`.
std::vector<WatchedFile> FindWatchedFiles(const std::string& base_dir,
                                          const std::vector<std::string>& dir_files,
                                          std::string* problem);

/// The transfer log's name as line 46 of the file PCBDAT names gives it; "" when that file
/// cannot be read or the line is empty.
std::string TransferLogName();

/// The board as the watcher understood it.
struct BoardDescription {
  std::string line;      ///< PCBDAT's value, BaseDir and the log on line 46, with host names
  std::string problems;  ///< a line in words for each setting that cannot be right
};

/// Describes the board of `base_dir` and PCBDAT, for the watcher's first line.
BoardDescription DescribeBoard(const std::string& base_dir);

/// The nearest folder at or above `folder` that exists, or "" when none does.
std::string NearestExistingFolder(const std::string& folder);
