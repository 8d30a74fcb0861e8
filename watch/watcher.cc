#include "watch/watcher.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "host/change_watch.h"
#include "host/environment.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/stop_request.h"
#include "watch/board_files.h"
#include "watch/build_report.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultQuietMs = 200;
constexpr long kLongestQuietMs = 3600 * 1000;

void Say(const std::string& text, int colour = 7) {
  host::ScreenSetForeground(colour);
  host::ScreenWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  host::ScreenSetForeground(7);
}

long QuietMs() {
  const char* value = host::LookUpEnvironment("KVZ_WATCH_QUIET_MS");
  if (value == nullptr || *value == '\0') return kDefaultQuietMs;
  long ms = std::strtol(value, nullptr, 10);
  return ms < 0 ? 0 : ms > kLongestQuietMs ? kLongestQuietMs : ms;
}

// Names as DOS compares them: letters without regard to case.
bool SameName(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

class Watcher {
 public:
  explicit Watcher(const std::string& base_dir) : base_dir_(base_dir), quiet_(QuietMs()) {}

  int Run() {
    if (int error = host::OpenChangeWatch(); error != 0) {
      Say("kvz-xfer-watch: the host's change notice cannot be opened (error " +
              std::to_string(error) + ")\n",
          12);
      return error;
    }
    Build("start");
    while (!host::StopRequested()) {
      WaitAndNote();
      if (host::StopRequested()) break;
      if (!pending_.empty() && Clock::now() >= quiet_from_) Build(WhatChanged());
    }
    return 0;
  }

 private:
  // Watches the folders of the board's files, or the nearest existing folder above a
  // missing one, so that its coming back is seen.
  void Plan() {
    files_ = FindBoardFiles(base_dir_);
    std::set<std::string> wanted;
    for (const BoardFile& file : files_) {
      std::string nearest = NearestExistingFolder(file.folder);
      bool missing = nearest != file.folder;
      if (missing && missing_.insert(file.folder).second) {
        Say(LocalTimeNow() + " the folder " + file.folder + " of " + file.label +
            " is missing; waiting for it to appear\n");
      }
      if (!missing && missing_.erase(file.folder) > 0) Touch(file.folder);
      if (!nearest.empty()) wanted.insert(nearest);
    }
    for (auto it = watches_.begin(); it != watches_.end();) {
      if (wanted.count(it->first) == 0) {
        host::UnwatchFolder(it->second);
        folders_.erase(it->second);
        it = watches_.erase(it);
      } else {
        ++it;
      }
    }
    for (const std::string& folder : wanted) {
      if (watches_.count(folder) != 0) continue;
      int id;
      if (int error = host::WatchFolder(folder, &id); error != 0) {
        if (unwatchable_.insert(folder).second) {
          Say(LocalTimeNow() + " the folder " + folder + " cannot be watched (error " +
                  std::to_string(error) + ")\n",
              12);
        }
        continue;
      }
      unwatchable_.erase(folder);
      watches_[folder] = id;
      folders_[id] = folder;
    }
  }

  // Sleeps until a change or the end of the quiet period, and notes what changed.
  void WaitAndNote() {
    int timeout = -1;
    if (!pending_.empty()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quiet_from_ - Clock::now());
      timeout = left.count() < 0 ? 0 : static_cast<int>(left.count());
    }
    std::vector<host::FolderChange> changes;
    bool overflow = false;
    if (host::WaitForChanges(timeout, &changes, &overflow) != 0) return;
    bool replan = overflow;
    if (overflow) Touch("many files (the change notice overflowed)");
    for (const host::FolderChange& change : changes) replan |= Note(change);
    if (replan) Plan();
  }

  // Takes one change into account; true when the files to watch may have changed.
  bool Note(const host::FolderChange& change) {
    auto folder = folders_.find(change.folder);
    if (folder == folders_.end()) return false;
    if (change.folder_gone) {
      watches_.erase(folder->second);
      folders_.erase(folder);
      return true;
    }
    // While a folder is missing, any change may be the one that brings it back.
    bool replan = !missing_.empty();
    for (const BoardFile& file : files_) {
      if (file.folder != folder->second) continue;
      if (!SameName(file.name, change.name)) continue;
      Touch(file.label);
      if (file.names_the_log) return true;
    }
    return replan;
  }

  void Touch(const std::string& what) {
    pending_.insert(what);
    quiet_from_ = Clock::now() + std::chrono::milliseconds(quiet_);
  }

  std::string WhatChanged() const {
    std::string text;
    for (const std::string& what : pending_) text += (text.empty() ? "" : ", ") + what;
    return text + " changed";
  }

  void Build(const std::string& what_changed) {
    Plan();  // line 46 is read anew, as the run will read it
    pending_.clear();
    auto started = Clock::now();
    host::ChildResult run;
    int error =
        host::RunChild(host::OwnFolder() + host::ExecutableName("kvz-xfer"), {base_dir_}, &run);
    long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    bool failed = error != 0 || run.exit_code != 0;
    Say(DescribeBuild(LocalTimeNow(), what_changed, error, run, ms, host::StopRequested()),
        failed ? 12 : 7);
  }

  const std::string base_dir_;
  const long quiet_;
  std::vector<BoardFile> files_;
  std::map<std::string, int> watches_;
  std::map<int, std::string> folders_;
  std::set<std::string> missing_;
  std::set<std::string> unwatchable_;
  std::set<std::string> pending_;
  Clock::time_point quiet_from_;
};

}  // namespace

int WatchBoard(const std::string& base_dir) { return Watcher(base_dir).Run(); }
