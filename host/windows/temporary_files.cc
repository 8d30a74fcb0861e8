/*
 * Remembers one temporary file to delete on an interrupt, and sweeps up those that earlier runs
 * left beside the target. The name and its flag are shared with the console handler's thread, so
 * the flag is switched with interlocked calls and the name counts only while the flag is 1. The
 * sweep takes only names formed from the target's own and spares recent files, which another run
 * may still be using.
 */
#include "host/windows/temporary_files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/file_system.h"
#include "host/temporary_name.h"
#include "host/windows/calls.h"

// The list's temporary file: the one registered for the console handler to delete, the
// names it takes, and the ones a stopped run left.
namespace host {
namespace {

constexpr char kSeparators[] = "\\/:";

char temporary_name[kMaxTemporaryName];
volatile LONG temporary_registered = 0;

}  // namespace

void RegisterTemporaryFile(const char* name) {
  // Cleared first, so that a handler arriving during the copy finds nothing registered.
  InterlockedExchange(&temporary_registered, 0);
  // The last byte is never written and stays zero, which ends the name.
  std::strncpy(temporary_name, name, sizeof temporary_name - 1);
  InterlockedExchange(&temporary_registered, 1);
}

void ForgetTemporaryFile() { InterlockedExchange(&temporary_registered, 0); }

void RemoveTemporaryFile() {
  // The exchange takes the flag as it reads it, so of two callers only one deletes.
  if (InterlockedExchange(&temporary_registered, 0) != 0) DeleteFileA(temporary_name);
}

namespace {

void RemoveLeftTemporaryFiles(const char* target) {
  char pattern[kMaxTemporaryName];
  if (snprintf(pattern, sizeof pattern, "%s.*-*.tmp", target) >= static_cast<int>(sizeof pattern))
    return;
  const char* base = target + FolderLength(target, kSeparators);
  WIN32_FIND_DATAA found;
  HANDLE search = Fault("find-left", ERROR_ACCESS_DENIED) ? INVALID_HANDLE_VALUE
                                                          : FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  auto ticks = [](const FILETIME& t) {
    return static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
  };
  const ULONGLONG kTicksPerMinute = 600000000ULL;  // of 100 ns
  do {
    char name[kMaxTemporaryName];
    // The search pattern is only a first filter. Age is tested by adding to the file's time,
    // because subtracting a time in the future would wrap round. A margin of 60 minutes is
    // 36,000,000,000 ticks.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !IsLongTemporaryNameOf(found.cFileName, base) ||
        ticks(now_time) < ticks(found.ftLastWriteTime) + kLeftTemporaryMinutes * kTicksPerMinute ||
        !NameInFolderOf(target, kSeparators, found.cFileName, name, sizeof name)) {
      continue;
    }
    if (!Fault("delete-left", ERROR_ACCESS_DENIED)) DeleteFileA(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace

// Windows replaces the list in one step and keeps no copy: only temporary files are left.
int SettleTemporaryFiles(const char* target, uint8_t*, size_t) {
  RemoveLeftTemporaryFiles(target);
  return 0;
}

bool TemporaryName(const char* target, int attempt, char* name, size_t size) {
  return FormatLongTemporaryName(target, static_cast<unsigned long>(GetCurrentProcessId()), attempt,
                                 name, size);
}

}  // namespace host
