/*
 * Reports changes in watched folders by keeping one overlapped read pending on each, and answers
 * simple questions about a path. Watch opens a folder, starts its first read and enters it in the
 * table; Wait sleeps on the stop event and the folders' events, then has Decode turn each finished
 * read into notices and start the next. The table has no lock, and CancelIo reaches only requests
 * of the calling thread, so Watch, Wait and Unwatch belong on one thread.
 */
#include "host/change_notice.h"

#include <windows.h>

#include <map>

#include "host/fault_hook.h"
#include "host/stop_request.h"
#include "host/windows/errors.h"

namespace host {
namespace {

constexpr DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// One watched folder with its pending read of changes.
struct Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Windows writes to this and to the buffer below while a read is pending, so a Folder must not
  // move or be freed until then; the table therefore holds pointers.
  OVERLAPPED overlapped = {};
  alignas(DWORD) char changes[64 * 1024];
};

std::map<int, Folder*> folders;
int next_id = 1;

bool StartReading(Folder* folder) {
  // The event is manual-reset and stays set after a finished read. FALSE below leaves subfolders
  // out.
  ResetEvent(folder->overlapped.hEvent);
  return ReadDirectoryChangesW(folder->handle, folder->changes, sizeof folder->changes, FALSE,
                               kNotifyFilter, nullptr, &folder->overlapped, nullptr) != 0;
}

std::string Narrow(const WCHAR* name, DWORD bytes) {
  // The name comes with a length in bytes and no terminator: 10 bytes are 5 wide characters. The
  // first conversion only measures; a name that can't be converted gives an empty string.
  int wide = static_cast<int>(bytes / sizeof(WCHAR));
  int length = WideCharToMultiByte(CP_ACP, 0, name, wide, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, name, wide, text.data(), length, nullptr, nullptr);
  return text;
}

// Adds what one finished read of `folder` (watched as `id`) reported.
void Decode(int id, Folder* folder, std::vector<ChangeNotice>* changes, bool* overflow) {
  DWORD got = 0;
  // FALSE asks without waiting, as Wait calls this only once the event is set. After a failure no
  // new read starts, and the folder stays in the table until Unwatch.
  if (!GetOverlappedResult(folder->handle, &folder->overlapped, &got, FALSE)) {
    ChangeNotice gone;
    gone.folder = id;
    gone.folder_gone = true;
    changes->push_back(gone);
    return;
  }
  if (got == 0) *overflow = true;  // more changes than the buffer held
  for (DWORD at = 0; got > 0;) {
    const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(folder->changes + at);
    ChangeNotice change;
    change.folder = id;
    change.name = Narrow(info->FileName, info->FileNameLength);
    changes->push_back(change);
    // Each offset counts from its own entry, not from the start of the buffer, and 0 marks the
    // last entry.
    if (info->NextEntryOffset == 0) break;
    at += info->NextEntryOffset;
  }
  // Only now, with all names copied out, may the buffer be handed back: the next read writes over
  // it.
  if (!StartReading(folder)) {
    ChangeNotice gone;
    gone.folder = id;
    gone.folder_gone = true;
    changes->push_back(gone);
  }
}

int OpenNotice() { return 0; }

int Watch(const std::string& name, int* id) {
  auto* folder = new Folder;
  // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and the full sharing lets others
  // go on writing, renaming and deleting.
  folder->handle = CreateFileA(
      name.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  folder->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (folder->handle == INVALID_HANDLE_VALUE || !StartReading(folder)) {
    int error = MapError(GetLastError(), Side::kReading);
    if (folder->handle != INVALID_HANDLE_VALUE) CloseHandle(folder->handle);
    CloseHandle(folder->overlapped.hEvent);
    delete folder;
    return error;
  }
  *id = next_id++;
  folders[*id] = folder;
  return 0;
}

void Unwatch(int id) {
  auto found = folders.find(id);
  if (found == folders.end()) return;
  Folder* folder = found->second;
  CancelIo(folder->handle);
  DWORD ignored;
  // Cancelling only asks: waiting here until the read has really ended keeps Windows from writing
  // into freed memory.
  GetOverlappedResult(folder->handle, &folder->overlapped, &ignored, TRUE);
  CloseHandle(folder->handle);
  CloseHandle(folder->overlapped.hEvent);
  delete folder;
  folders.erase(found);
}

int Wait(int timeout_ms, std::vector<ChangeNotice>* changes, bool* overflow) {
  *overflow = false;
  HANDLE waits[MAXIMUM_WAIT_OBJECTS];
  int ids[MAXIMUM_WAIT_OBJECTS];
  DWORD count = 0;
  // The stop event takes slot 0 when there is one, so ids[0] is then unset and the loop below
  // starts at 1.
  if (StopWakeHandle() != 0) waits[count++] = reinterpret_cast<HANDLE>(StopWakeHandle());
  for (const auto& [id, folder] : folders) {
    if (count == MAXIMUM_WAIT_OBJECTS) break;
    ids[count] = id;
    waits[count++] = folder->overlapped.hEvent;
  }
  DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
  DWORD ready = WaitForMultipleObjects(count, waits, FALSE, timeout);
  if (ready == WAIT_TIMEOUT || ready == WAIT_FAILED) return 0;
  // Every folder whose read has finished, not only the first one the wait named.
  for (DWORD i = StopWakeHandle() != 0 ? 1 : 0; i < count; ++i) {
    // A look without waiting; the first wait did not clear the manual-reset events, so every
    // finished read still shows.
    if (WaitForSingleObject(waits[i], 0) == WAIT_OBJECT_0)
      Decode(ids[i], folders[ids[i]], changes, overflow);
  }
  return 0;
}

}  // namespace

ChangeNoticeCalls PlatformChangeNotices() {
  return {.open = OpenNotice,
          .watch_folder = Watch,
          .unwatch_folder = Unwatch,
          .wait_for_changes = Wait};
}

FileStamp StampOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  FileStamp stamp;
  if (Fault("stat-board-file", ERROR_FILE_NOT_FOUND) ||
      !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) {
    return stamp;
  }
  stamp.found = true;
  // The shift binds tighter than the bar: a high half of 1 and a low half of 5 give 4294967301.
  stamp.size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  stamp.written =
      static_cast<int64_t>(static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                           info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

bool IsFolder(const std::string& path) {
  if (Fault("stat-folder", ERROR_PATH_NOT_FOUND)) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::string& path) {
  if (Fault("stat-board-file", ERROR_FILE_NOT_FOUND)) return false;
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace host
