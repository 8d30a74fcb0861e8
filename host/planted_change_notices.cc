#include <algorithm>

#include "host/change_notice.h"
#include "host/fault_hook.h"

// The watcher's test build's change notices (in place of host/change_notice_table.cc), with the
// fault "drop-notices" planted where KVZ_FAULT_PLANT names it: every notice of a file lost,
// as on a share whose server keeps none, so that only the watcher's own look at the files
// can see a change. The words are checked with those of host/planted_faults.cc.
namespace host {
namespace {

ChangeNoticeCalls host_notices;  // the host's own

int WaitLosingFileNotices(int timeout_ms, std::vector<ChangeNotice>* changes, bool* overflow) {
  size_t before = changes->size();
  int error = host_notices.wait_for_changes(timeout_ms, changes, overflow);
  changes->erase(
      std::remove_if(changes->begin() + static_cast<std::ptrdiff_t>(before), changes->end(),
                     [](const ChangeNotice& change) { return !change.folder_gone; }),
      changes->end());
  return error;
}

}  // namespace

const ChangeNoticeCalls& ChangeNotices() {
  static const ChangeNoticeCalls calls = [] {
    RefuseUnknownPlants();
    host_notices = PlatformChangeNotices();
    ChangeNoticeCalls planted = host_notices;
    if (Planted("drop-notices")) planted.wait_for_changes = WaitLosingFileNotices;
    return planted;
  }();
  return calls;
}

}  // namespace host
