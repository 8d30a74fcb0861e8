#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/error_numbers.h"  // kWatchLimitReached, kNoticeLimitReached
#include "host/platform.h"

// The host's notice of changes to the names in folders (inotify on Linux,
// ReadDirectoryChangesW on Windows). Folders are watched rather than files, so that a file
// replaced by a rename, or deleted and made anew, is still followed.
namespace host {

/// One change in a watched folder.
struct ChangeNotice {
  int folder = -1;           ///< the id WatchFolder gave
  std::string name;          ///< the name in the folder that changed; empty for the folder
  bool folder_gone = false;  ///< the folder itself was deleted or moved away
};

// kNoticesCanMissChanges (host/platform.h) is true where the change notice can miss a change
// without saying so; there the watcher also compares the files' sizes and times.

/// What the watcher compares of a file where notices can miss a change: its size and the
/// time of its last write, in the host's units.
struct FileStamp {
  bool found = false;  ///< false where the file cannot be looked at
  uint64_t size = 0;
  int64_t written = 0;
  bool operator==(const FileStamp&) const = default;
};

/// Looks at a file's size and time of last write.
FileStamp StampOf(const std::string& path);
/// True when `path` is a folder; false too where it cannot be looked at.
bool IsFolder(const std::string& path);
/// True when `path` names a file or a folder; false too where it cannot be looked at.
bool PathExists(const std::string& path);

/// The host's change notices as a table, which the calls below go through.
struct ChangeNoticeCalls {
  /// Opens the host's change notice.
  int (*open)();
  /// Starts watching a folder, giving its id.
  int (*watch_folder)(const std::string& folder, int* id);
  /// Stops watching the folder with an id.
  void (*unwatch_folder)(int id);
  /// Sleeps until changes come, and adds them.
  int (*wait_for_changes)(int timeout_ms, std::vector<ChangeNotice>* changes, bool* overflow);
};

/// The host's own notices.
ChangeNoticeCalls PlatformChangeNotices();
/// The table the calls go through: the host's own, or in the watcher's test build the same
/// with the faults that KVZ_FAULT_PLANT names in place.
const ChangeNoticeCalls& ChangeNotices();

/// Opens the change notice; 0 or the program's error number.
int OpenChangeNotice();
/// Starts watching `folder` for names created, written, renamed and deleted in it.
int WatchFolder(const std::string& folder, int* id);
/// Stops watching the folder with this id.
void UnwatchFolder(int id);
/// Sleeps until changes come, `timeout_ms` pass (-1: no limit) or a stop is requested, and
/// adds the changes; `*overflow` when the host lost some of them.
int WaitForChanges(int timeout_ms, std::vector<ChangeNotice>* changes, bool* overflow);

}  // namespace host
