#include "host/posix/temporary_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "host/file_system.h"
#include "host/posix/errors.h"

// The list's temporary file: the one registered for the signal handlers to delete, the
// names they take, and the ones a stopped run left.
namespace host {
namespace {

char temporary_name[kMaxTemporaryName];
volatile sig_atomic_t temporary_registered = 0;

}  // namespace

void RegisterTemporaryFile(const char* name) {
  temporary_registered = 0;
  strncpy(temporary_name, name, sizeof temporary_name - 1);
  temporary_name[sizeof temporary_name - 1] = '\0';
  temporary_registered = 1;
}

void ForgetTemporaryFile() { temporary_registered = 0; }

void RemoveTemporaryFile() {
  if (temporary_registered == 0) return;
  temporary_registered = 0;
  unlink(temporary_name);
}

// The regular files of the pattern's folder whose names fit its wildcard, as DOS and Windows
// find them: only those cost a look at their age, however many files the folder holds.
void EachFileLike(const char* pattern, void* context,
                  void (*visit)(void* context, const char* name, long minutes_old)) {
  char folder[kMaxHostName];
  if (!FolderOf(pattern, folder, sizeof folder)) return;
  const char* slash = strrchr(pattern, '/');
  const char* wildcard = slash == nullptr ? pattern : slash + 1;
  DIR* dir = Fault("opendir-left", EACCES) ? nullptr : opendir(folder);
  if (dir == nullptr) return;
  time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    struct stat info;
    if (fnmatch(wildcard, entry->d_name, 0) != 0 ||
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    visit(context, entry->d_name, static_cast<long>((now - info.st_mtime) / 60));
  }
  closedir(dir);
}

int RemoveLeftFile(const char* name) {
  if (Fault("unlink-left", EACCES) || unlink(name) != 0) return MapError(errno, Side::kWriting);
  return 0;
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

}  // namespace host
