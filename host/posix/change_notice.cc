/*
 * Turns inotify events on watched folders into change notices, and answers questions about single
 * paths with stat. The folder calls share one descriptor, so OpenNotice must succeed before Watch,
 * Unwatch or Wait can work. Wait sleeps in poll, then reads the descriptor until it is empty and
 * hands each read to Decode, which appends to the caller's list.
 */
#include "host/change_notice.h"

#include <errno.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/errors.h"
#include "host/stop_request.h"

namespace host {
namespace {

constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                   IN_ONLYDIR;

int notify_fd = -1;

// Adds the changes of one read of the notice.
void Decode(const char* bytes, size_t count, std::vector<ChangeNotice>* changes, bool* overflow) {
  // An event is a header and `len` bytes of name, padding included: after a 16-byte header with a
  // `len` of 16, `at` moves on by 32.
  for (size_t at = 0; at + sizeof(inotify_event) <= count;) {
    const auto* event = reinterpret_cast<const inotify_event*>(bytes + at);
    at += sizeof(inotify_event) + event->len;
    if (event->mask & IN_Q_OVERFLOW) {
      *overflow = true;
      continue;
    }
    ChangeNotice change;
    change.folder = event->wd;
    if (event->len > 0) change.name = event->name;
    // IN_IGNORED comes unasked whenever a watch ends, after Unwatch too, so a folder dropped on
    // purpose is also reported as gone.
    change.folder_gone = (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
    changes->push_back(change);
  }
}

int OpenNotice() {
  notify_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (notify_fd >= 0) return 0;
  return errno == EMFILE ? kNoticeLimitReached : MapError(errno, Side::kReading);
}

int Watch(const std::string& folder, int* id) {
  *id = inotify_add_watch(notify_fd, folder.c_str(), kFolderEvents);
  if (*id >= 0) return 0;
  // ENOSPC here means that the user's watches are used up; MapError would make a disk write error
  // of it.
  return errno == ENOSPC ? kWatchLimitReached : MapOpenError(errno, folder.c_str(), Side::kReading);
}

void Unwatch(int id) { inotify_rm_watch(notify_fd, id); }

int Wait(int timeout_ms, std::vector<ChangeNotice>* changes, bool* overflow) {
  *overflow = false;
  pollfd waits[2] = {{notify_fd, POLLIN, 0}, {static_cast<int>(StopWakeHandle()), POLLIN, 0}};
  int ready = poll(waits, StopWakeHandle() >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0) return errno == EINTR ? 0 : MapError(errno, Side::kReading);
  alignas(inotify_event) char bytes[16 * 1024];
  // Ends at EAGAIN, which the non-blocking descriptor gives once it is empty; a timeout or a stop
  // request also leaves this way, with 0 and perhaps no changes.
  for (;;) {
    ssize_t got = read(notify_fd, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EAGAIN ? 0 : MapError(errno, Side::kReading);
    Decode(bytes, static_cast<size_t>(got), changes, overflow);
  }
}

}  // namespace

ChangeNoticeCalls PlatformChangeNotices() {
  return {.open = OpenNotice,
          .watch_folder = Watch,
          .unwatch_folder = Unwatch,
          .wait_for_changes = Wait};
}

FileStamp StampOf(const std::string& path) {
  struct stat info;
  FileStamp stamp;
  if (Fault("stat-board-file", EIO) || stat(path.c_str(), &info) != 0) return stamp;
  stamp.found = true;
  stamp.size = static_cast<uint64_t>(info.st_size);
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  stamp.written = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  if (Fault("stat-folder", EIO)) return false;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat info;
  if (Fault("stat-board-file", EIO)) return false;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace host
