#include "host/posix/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "host/file_system.h"
#include "host/posix/calls.h"
#include "host/posix/fat_replace.h"
#include "host/temporary_name.h"

// The list's temporary file: the one registered for the signal handlers to delete, the
// names they take, and the ones a stopped run left.
namespace host {
namespace {

char temporary_name[kMaxTemporaryName];
volatile sig_atomic_t temporary_registered = 0;

void RemoveLeftTemporaryFiles(const char* target) {
  char folder[kMaxHostName];
  if (!FolderOf(target, folder, sizeof folder)) return;
  const char* base = target + FolderLength(target, "/");
  DIR* dir = KVZ_FAULT("opendir-left", EACCES) ? nullptr : opendir(folder);
  if (dir == nullptr) return;
  time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    struct stat info;
    if (!IsLongTemporaryNameOf(entry->d_name, base) ||
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || now - info.st_mtime < kLeftTemporaryMinutes * 60) {
      continue;
    }
    if (!KVZ_FAULT("unlink-left", EACCES)) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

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

// A kept copy is settled on every file system, before this run's list takes any clusters:
// our replace on FAT leaves one where a run stops between its renames, and so does the DOS
// build's under DOSBox on any folder.
int SettleLeftFilesOnPosix(const char* target, uint8_t*, size_t) {
  RemoveLeftTemporaryFiles(target);
  return SettleKeptCopy(target);
}

bool TemporaryName(const char* target, int attempt, char* name, size_t size) {
  return FormatLongTemporaryName(target, static_cast<unsigned long>(getpid()), attempt, name, size);
}

}  // namespace host
