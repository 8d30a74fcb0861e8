#include "host/change_notice.h"

// The calls of change_notice.h on the change notices, each through the notices' table.
namespace host {

int OpenChangeNotice() { return ChangeNotices().open(); }

int WatchFolder(const std::string& folder, int* id) {
  return ChangeNotices().watch_folder(folder, id);
}

void UnwatchFolder(int id) { ChangeNotices().unwatch_folder(id); }

int WaitForChanges(int timeout_ms, std::vector<ChangeNotice>* changes, bool* overflow) {
  return ChangeNotices().wait_for_changes(timeout_ms, changes, overflow);
}

}  // namespace host
