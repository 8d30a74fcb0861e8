#include "watch/watcher.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "host/change_notice.h"
#include "host/environment.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/stop_request.h"
#include "text/io_stop.h"
#include "watch/back_off.h"
#include "watch/build_report.h"
#include "watch/watched_files.h"
#include "web/publish.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultQuietMs = 200;
// Where notices can miss a change, how often the files' sizes and times are compared.
constexpr auto kRecheck = std::chrono::seconds(2);
constexpr long kLongestQuietMs = 3600 * 1000;
// A watch that fails is tried again after 1, 2, 4 ... 32 s, a build after a quarter of that,
// a wait for the change notice after a tenth.
constexpr std::chrono::milliseconds kFirstWatchRetry(1000);
constexpr std::chrono::milliseconds kFirstBuildRetry(250);
constexpr std::chrono::milliseconds kFirstWaitRetry(100);
constexpr int kGaveUpExitCode = 1;
// After this long without a build the feed is made anew, the log read in full: a change to
// the log that its check could not see lasts no longer. KVZ_WATCH_FULL_READ_S shortens it.
constexpr long kDefaultFullReadS = 3600;
constexpr long kLongestFullReadS = 7 * 24 * 3600;

std::string DelayText(std::chrono::milliseconds delay) {
  long ms = static_cast<long>(delay.count());
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// What a sysop can do about a failure the host reports.
std::string FailureText(int error) {
  const char* advice = host::LimitAdvice(error);
  return advice != nullptr ? advice : "error " + std::to_string(error);
}

long QuietMs() {
  const char* value = host::LookUpEnvironment("KVZ_WATCH_QUIET_MS");
  if (value == nullptr || *value == '\0') return kDefaultQuietMs;
  long ms = std::strtol(value, nullptr, 10);
  return ms < 0 ? 0 : ms > kLongestQuietMs ? kLongestQuietMs : ms;
}

std::chrono::seconds FullReadAfter() {
  const char* value = host::LookUpEnvironment("KVZ_WATCH_FULL_READ_S");
  long s = value == nullptr || *value == '\0' ? kDefaultFullReadS : std::strtol(value, nullptr, 10);
  return std::chrono::seconds(s < 1 ? 1 : s > kLongestFullReadS ? kLongestFullReadS : s);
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
  Watcher(const std::string& base_dir, const WebSettings& web)
      : base_dir_(base_dir),
        web_(web),
        quiet_(QuietMs()),
        full_read_after_(FullReadAfter()),
        published_at_(Clock::now()) {}

  int Run() {
    if (int error = host::OpenChangeNotice(); error != 0) {
      ShowOnConsole(
          "kvz-xfer-watch: the host's change notice cannot be opened: " + FailureText(error) + "\n",
          kColourError);
      return kGaveUpExitCode;
    }
    BoardDescription board = DescribeBoard(base_dir_);
    if (!web_.page.empty()) board.line.insert(board.line.size() - 1, ", page " + web_.page);
    if (!web_.feed.empty()) board.line.insert(board.line.size() - 1, ", feed " + web_.feed);
    ShowOnConsole(LocalTimeNow() + " " + board.line);
    if (!board.problems.empty()) ShowOnConsole(board.problems, kColourError);
    Build("start");
    while (!host::StopRequested() && !gave_up_) {
      WaitAndTakeChanges();
      if (host::StopRequested()) break;
      Clock::time_point now = Clock::now();
      if (host::kNoticesCanMissChanges && now >= recheck_at_) Recheck();
      if (watch_retry_.Due(now)) {
        Build("a retry of the watch");  // builds anyway: changes meanwhile went unseen
      } else if (build_retry_.Due(now)) {
        Build(retry_what_);
      } else if (!build_retry_.failing() && !pending_.empty() && now >= quiet_from_) {
        if (pending_dir_files_only_)
          MakeFeedFromKeptTransfers(WhatChanged());
        else
          Build(WhatChanged());
      } else if (!web_.feed.empty() && now >= published_at_ + full_read_after_) {
        MakeFeedAnew();
      }
    }
    return gave_up_ ? kGaveUpExitCode : 0;
  }

 private:
  // Watches the folders of the board's files, or the nearest existing folder above a
  // missing one, so that its coming back is seen.
  void WatchBoardFolders() {
    std::string failures;
    // The DIR files only change the feed: without one they are not watched.
    files_ = FindWatchedFiles(
        base_dir_, web_.feed.empty() ? std::vector<std::string>() : web_.dir_files, &failures);
    std::set<std::string> wanted;
    for (const WatchedFile& file : files_) {
      std::string nearest = NearestExistingFolder(file.folder);
      bool missing = nearest != file.folder;
      if (missing && missing_.insert(file.folder).second) {
        ShowOnConsole(LocalTimeNow() + " the folder " + file.folder + " of " + file.shown +
                      " is missing; waiting for it to appear\n");
      }
      if (!missing && missing_.erase(file.folder) > 0) MarkChanged(file.folder);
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
        failures += (failures.empty() ? "" : "; ") + folder + ": " + FailureText(error);
        continue;
      }
      watches_[folder] = id;
      folders_[id] = folder;
    }
    NoteWatchOutcome(failures);
  }

  // A folder that cannot be watched is tried again with a growing delay; the watcher gives
  // up at last, since it could no longer tell when the list is out of date.
  void NoteWatchOutcome(const std::string& failures) {
    if (failures.empty()) {
      if (watch_retry_.failing())
        ShowOnConsole(LocalTimeNow() + " every folder is watched again\n");
      watch_retry_.Succeeded();
      return;
    }
    if (watch_retry_.failing() && !watch_retry_.Due(Clock::now())) return;  // due later
    if (!watch_retry_.Failed()) {
      ShowOnConsole(LocalTimeNow() + " giving up: a folder still cannot be watched (" + failures +
                        "), so the list would go stale\n",
                    kColourError);
      gave_up_ = true;
      return;
    }
    ShowOnConsole(LocalTimeNow() + " a folder cannot be watched (" + failures +
                      "); trying again in " + DelayText(watch_retry_.delay()) +
                      " and building meanwhile\n",
                  kColourError);
  }

  // Sleeps until a change or the end of the quiet period, and notes what changed.
  void WaitAndTakeChanges() {
    std::vector<Clock::time_point> deadlines;
    if (!pending_.empty()) deadlines.push_back(quiet_from_);
    if (watch_retry_.failing()) deadlines.push_back(watch_retry_.retry_at());
    if (build_retry_.failing()) deadlines.push_back(build_retry_.retry_at());
    if (host::kNoticesCanMissChanges) deadlines.push_back(recheck_at_);
    if (!web_.feed.empty()) deadlines.push_back(published_at_ + full_read_after_);
    int timeout = -1;
    for (Clock::time_point deadline : deadlines) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      int ms = left.count() < 0 ? 0 : static_cast<int>(left.count());
      if (timeout < 0 || ms < timeout) timeout = ms;
    }
    std::vector<host::ChangeNotice> changes;
    bool overflow = false;
    if (int error = host::WaitForChanges(timeout, &changes, &overflow); error != 0) {
      // The notice itself fails: wait a little, and give up if it goes on failing.
      if (!wait_retry_.Failed()) {
        ShowOnConsole(LocalTimeNow() + " giving up: the change notice fails (error " +
                          std::to_string(error) + ")\n",
                      kColourError);
        gave_up_ = true;
      }
      std::this_thread::sleep_for(wait_retry_.delay());
      return;
    }
    wait_retry_.Succeeded();
    bool replan = overflow;
    if (overflow) MarkChanged("many files (the change notice overflowed)");
    for (const host::ChangeNotice& change : changes) replan |= TakeChange(change);
    if (replan) WatchBoardFolders();
  }

  // Takes one change into account; true when the files to watch may have changed.
  bool TakeChange(const host::ChangeNotice& change) {
    auto folder = folders_.find(change.folder);
    if (folder == folders_.end()) return false;
    if (change.folder_gone) {
      watches_.erase(folder->second);
      folders_.erase(folder);
      return true;
    }
    // While a folder is missing, any change may be the one that brings it back.
    bool replan = !missing_.empty();
    for (const WatchedFile& file : files_) {
      if (file.folder != folder->second) continue;
      if (!SameName(file.name, change.name)) continue;
      MarkChanged(file.shown, file.is_a_dir_file);
      if (file.names_the_log) return true;
    }
    return replan;
  }

  // Notes that `what` changed; `dir_file` where it is one of the DIR files, which change
  // only the feed.
  void MarkChanged(const std::string& what, bool dir_file = false) {
    if (pending_.empty()) pending_dir_files_only_ = true;
    pending_dir_files_only_ &= dir_file;
    pending_.insert(what);
    quiet_from_ = Clock::now() + std::chrono::milliseconds(quiet_);
  }

  std::string WhatChanged() const {
    std::string text;
    for (const std::string& what : pending_) text += (text.empty() ? "" : ", ") + what;
    return text + " changed";
  }

  // Each board file's size and time of last write, by its host path.
  std::map<std::string, host::FileStamp> Stamps() const {
    std::map<std::string, host::FileStamp> stamps;
    for (const WatchedFile& file : files_) stamps[file.HostPath()] = host::StampOf(file.HostPath());
    return stamps;
  }

  // How reports name the board file at `host_path`.
  std::string Shown(const std::string& host_path) const {
    for (const WatchedFile& file : files_)
      if (file.HostPath() == host_path) return file.shown;
    return host_path;
  }

  // A file that changed since the last build began, with no notice of it, is taken as changed.
  void Recheck() {
    recheck_at_ = Clock::now() + kRecheck;
    if (!pending_.empty()) return;  // a build is coming anyway
    for (const auto& [host_path, stamp] : Stamps()) {
      auto then = built_from_.find(host_path);
      if (then == built_from_.end() || !(then->second == stamp)) MarkChanged(Shown(host_path));
    }
  }

  void Build(const std::string& what_changed) {
    WatchBoardFolders();  // line 46 is read anew, as the run will read it
    pending_.clear();
    if (host::kNoticesCanMissChanges) {
      built_from_ = Stamps();
      recheck_at_ = Clock::now() + kRecheck;
    }
    auto started = Clock::now();
    host::ChildResult run;
    int error =
        host::RunChild(host::OwnFolder() + host::ExecutableName("kvz-xfer"), {base_dir_}, &run);
    if (error != 0) return NoteStartFailure(what_changed, error);
    build_retry_.Succeeded();
    long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    // The page and the feed first: once the journal says the list is rebuilt, they are too.
    std::string failures;
    if (run.exit_code == 0) failures = PublishWeb(Publish::kPageAndFeed, false);
    ShowOnConsole(
        DescribeBuild(LocalTimeNow(), what_changed, error, run, ms, host::StopRequested()),
        run.exit_code != 0 ? kColourError : kColourNormal);
    if (!failures.empty()) ShowOnConsole(failures, kColourError);
  }

  // The page and the feed, or the feed alone; the lines that say what could not be written,
  // or "". The log is read on from where the last read stopped, but in full after a quiet
  // hour.
  std::string PublishWeb(Publish what, bool log_unchanged) {
    if (Clock::now() >= published_at_ + full_read_after_) log_memory_.Forget();
    published_at_ = Clock::now();
    Publication done =
        PublishBoard(base_dir_, TheLog(), web_, what, FeedReading{&log_memory_, log_unchanged});
    return DescribePublication(done, base_dir_, web_);
  }

  // Only DIR files changed: the feed is made anew from the transfers the last build read,
  // the log left alone, and the list too.
  void MakeFeedFromKeptTransfers(const std::string& what_changed) {
    WatchBoardFolders();
    pending_.clear();
    for (const WatchedFile& file : files_)
      if (file.is_a_dir_file) built_from_[file.HostPath()] = host::StampOf(file.HostPath());
    std::string failures = PublishWeb(Publish::kFeedFile, true);
    ShowOnConsole(LocalTimeNow() + " " + what_changed + ": the feed made anew\n", kColourNormal);
    if (!failures.empty()) ShowOnConsole(failures, kColourError);
  }

  // After a quiet hour, the feed from a full read of the log, said as it happened.
  void MakeFeedAnew() {
    WatchBoardFolders();
    std::string failures = PublishWeb(Publish::kFeedFile, false);
    std::string quiet = std::to_string(full_read_after_.count()) + " s without a build";
    if (!failures.empty()) {
      ShowOnConsole(LocalTimeNow() + " the feed made anew after " + quiet + "\n" + failures,
                    kColourError);
    } else if (log_memory_.last_read_full) {
      ShowOnConsole(
          LocalTimeNow() + " the feed made anew from a full read of the log, after " + quiet + "\n",
          kColourNormal);
    }
  }

  // The log as this build's look at line 46 found it, which the run read too.
  std::string TheLog() const {
    for (const WatchedFile& file : files_)
      if (file.is_the_log) return file.given;
    return "";
  }

  // A build that cannot be started is tried again with a growing delay, then given up.
  void NoteStartFailure(const std::string& what_changed, int error) {
    std::string head = LocalTimeNow() + " " + what_changed + ": kvz-xfer could not be started (" +
                       FailureText(error) + ")";
    if (!build_retry_.Failed()) {
      ShowOnConsole(head + "; giving up\n", kColourError);
      gave_up_ = true;
      return;
    }
    retry_what_ = what_changed;
    ShowOnConsole(head + "; trying again in " + DelayText(build_retry_.delay()) + "\n",
                  kColourError);
  }

  const std::string base_dir_;
  const WebSettings web_;
  const long quiet_;
  const std::chrono::seconds full_read_after_;
  std::vector<WatchedFile> files_;
  std::map<std::string, int> watches_;
  std::map<int, std::string> folders_;
  std::set<std::string> missing_;
  std::set<std::string> pending_;
  bool pending_dir_files_only_ = true;  // whether all that is pending is DIR files
  Clock::time_point quiet_from_;
  BackOff watch_retry_{kFirstWatchRetry};
  BackOff build_retry_{kFirstBuildRetry};
  BackOff wait_retry_{kFirstWaitRetry};
  std::string retry_what_;  // what changed before the build that failed
  bool gave_up_ = false;
  std::map<std::string, host::FileStamp> built_from_;  // Stamps() as the last build began
  Clock::time_point recheck_at_;
  LogMemory log_memory_;            // the feed's read of the log, kept between builds
  Clock::time_point published_at_;  // when the page and the feed were last made
};

}  // namespace

void ShowOnConsole(const std::string& text, ConsoleColour colour) {
  host::ScreenSetForeground(colour);
  host::ScreenWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  host::ScreenSetForeground(kColourNormal);
}

int WatchBoard(const std::string& base_dir, const WebSettings& web) {
  return Watcher(base_dir, web).Run();
}
