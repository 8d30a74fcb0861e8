/*
 * Keeps the name of one temporary file that may have to be deleted from the console handler's
 * thread, and finds and deletes files left by earlier runs. A name is registered before its file
 * is created and forgotten once the file is in place.
 */
#include "host/windows/temporary_files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/file_system.h"
#include "host/windows/errors.h"

// The list's temporary file: the one registered for the console handler to delete, the
// names it takes, and the ones a stopped run left.
namespace host {
namespace {

char temporary_name[kMaxTemporaryName];
volatile LONG temporary_registered = 0;

}  // namespace

void RegisterTemporaryFile(const char* name) {
  // Unregistered while the name changes, so that the handler's thread doesn't pick up half a name.
  InterlockedExchange(&temporary_registered, 0);
  std::strncpy(temporary_name, name, sizeof temporary_name - 1);
  InterlockedExchange(&temporary_registered, 1);
}

void ForgetTemporaryFile() { InterlockedExchange(&temporary_registered, 0); }

void RemoveTemporaryFile() {
  // The exchange lets only one caller see the 1, so two threads don't both delete.
  if (InterlockedExchange(&temporary_registered, 0) != 0) DeleteFileA(temporary_name);
}

// The files that `pattern` finds, with their ages.
void EachFileLike(const char* pattern, void* context,
                  void (*visit)(void* context, const char* name, long minutes_old)) {
  WIN32_FIND_DATAA found;
  HANDLE search = Fault("find-left", ERROR_ACCESS_DENIED) ? INVALID_HANDLE_VALUE
                                                          : FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  auto ticks = [](const FILETIME& t) {
    return static_cast<LONGLONG>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
  };
  const LONGLONG kTicksPerMinute = 600000000LL;  // of 100 ns
  do {
    // In a do loop, continue goes to the condition, so the search moves on to the next file.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    // Whole minutes, rounded toward zero: 54000000000 ticks are 90, and 59 seconds are 0.
    visit(context, found.cFileName,
          static_cast<long>((ticks(now_time) - ticks(found.ftLastWriteTime)) / kTicksPerMinute));
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

int RemoveLeftFile(const char* name) {
  if (Fault("delete-left", ERROR_ACCESS_DENIED) || !DeleteFileA(name))
    return MapError(GetLastError(), Side::kWriting);
  return 0;
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(GetCurrentProcessId()); }

}  // namespace host
