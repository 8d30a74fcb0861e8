#include <cstring>

#include "host/environment.h"
#include "host/error_numbers.h"
#include "host/fault_hook.h"
#include "host/host_calls.h"

// The test build's table of host calls (in place of host/host_calls.cc), with the faults
// that KVZ_FAULT_PLANT=word,word names planted on purpose, each for a test that must catch
// it. Every word a test build knows is in kPlantedFaults; any other fails the run.
namespace host {
namespace {

HostCalls host_calls;  // the host's own, which the planted calls stand in front of

int SucceedRenaming(const char*, const char*) { return 0; }
int SucceedNaming(FileHandle, const char*) { return 0; }
int SucceedFlushing(FileHandle, const char*) { return 0; }
int SucceedFlushingFolder(const char*) { return 0; }
int SettleNothing(const char*, uint8_t*, size_t) { return 0; }

// The list written where it lies: the old one deleted and the new one made under its name.
int CreateInPlace(const char* target, FileHandle* handle) {
  host_calls.remove_file(target);
  return host_calls.create_exclusive(target, handle);
}

int DeleteFirst(const char* from, const char* to) {
  host_calls.remove_file(to);
  return host_calls.kept_copy.rename(from, to) == 0 ? 0 : kAccessDenied;
}

// The scratch is on the stack: the DOS test build has no room left for it in its data.
int SettleLate(const char* from, const char* to) {
  uint8_t scratch[3 * 512];
  int error = host_calls.settle_left_files(to, scratch, sizeof scratch);
  return error != 0 ? error : host_calls.rename_over(from, to);
}

bool IsKeptNameOf(const char* kept, const char* target) {
  char name[kMaxHostName];
  return KeptName(target, name, sizeof name) && std::strcmp(name, kept) == 0;
}

// A kept copy that would go back where the board looks is deleted instead.
int DeleteInsteadOfPuttingBack(const char* from, const char* to) {
  if (IsKeptNameOf(from, to)) return host_calls.kept_copy.remove(from);
  return host_calls.kept_copy.rename(from, to);
}

int OnFatEverywhere(const char* file, bool* fat) {
  int error = host_calls.on_fat(file, fat);
  *fat = true;
  return error;
}

long ClockWithoutTheTime() {
  long now = host_calls.minutes_now();
  return now - now % (24 * 60);
}

void PlantInPlace(HostCalls& calls) {
  calls.create_unnamed = CreateInPlace;
  calls.name_unnamed = SucceedNaming;
  calls.rename_over = SucceedRenaming;
}

void PlantDeleteFirst(HostCalls& calls) {
  if (calls.kept_copy.rename != nullptr) calls.rename_over = DeleteFirst;
}

void PlantSettleLate(HostCalls& calls) {
  calls.settle_left_files = SettleNothing;
  calls.rename_over = SettleLate;
}

void PlantDeleteLoneOld(HostCalls& calls) {
  if (calls.kept_copy.rename != nullptr) calls.kept_copy.rename = DeleteInsteadOfPuttingBack;
}

void PlantNoLook(HostCalls& calls) { calls.kept_copy.remove_left = calls.kept_copy.remove; }
void PlantSkipFileFlush(HostCalls& calls) { calls.flush_file = SucceedFlushing; }
void PlantSkipFolderFlush(HostCalls& calls) { calls.flush_folder = SucceedFlushingFolder; }

void PlantNoWriteOut(HostCalls& calls) {
  calls.mark_for_write_out = nullptr;
  calls.await_write_out = nullptr;
}

void PlantFat(HostCalls& calls) {
  if (calls.on_fat != nullptr) calls.on_fat = OnFatEverywhere;
}

void PlantDateOnly(HostCalls& calls) {
  if (calls.minutes_now != nullptr) calls.minutes_now = ClockWithoutTheTime;
}

void PlantRetry(HostCalls& calls) {
  if (calls.critical_error_answer != 0) calls.critical_error_answer = 1;
}

void PlantAbort(HostCalls& calls) {
  if (calls.critical_error_answer != 0) calls.critical_error_answer = 2;
}

// The change notices are the watcher's own table (host/planted_notices.cc plants there).
void PlantInTheNotices(HostCalls&) {}

// Every fault a test build can plant.
const struct {
  const char* word;
  void (*plant)(HostCalls& calls);
} kPlantedFaults[] = {
    {"in-place", PlantInPlace},               // the list cut and written where it lies
    {"delete-first", PlantDeleteFirst},       // the list deleted before the new one has its name
    {"settle-late", PlantSettleLate},         // left files settled once the list is written
    {"delete-lone-old", PlantDeleteLoneOld},  // a lone kept copy deleted, not put back
    {"no-look", PlantNoLook},                 // left files deleted without a look at the FAT
    {"skip-file-flush", PlantSkipFileFlush},  // the list renamed before it is on the disk
    {"skip-folder-flush", PlantSkipFolderFlush},  // renames and deletes left in the cache
    {"no-write-out", PlantNoWriteOut},    // a host beneath DOS left to write the list when it likes
    {"fat", PlantFat},                    // every folder taken for one on FAT (Linux)
    {"date-only", PlantDateOnly},         // a clock that gives the date alone (DOS)
    {"int24-retry", PlantRetry},          // a critical error answered with Retry (DOS)
    {"int24-abort", PlantAbort},          // a critical error answered with Abort (DOS)
    {"drop-notices", PlantInTheNotices},  // every change notice of a file lost (the watcher)
};

// The next word of a comma-separated list, copied into `word`; the list after it.
const char* NextWord(const char* list, char* word, size_t size) {
  size_t length = 0;
  for (; *list != '\0' && *list != ','; ++list) {
    if (length + 1 < size) word[length++] = *list;
  }
  word[length] = '\0';
  return *list == ',' ? list + 1 : list;
}

bool Known(const char* word) {
  for (const auto& fault : kPlantedFaults) {
    if (std::strcmp(fault.word, word) == 0) return true;
  }
  return false;
}

}  // namespace

bool Planted(const char* fault) {
  const char* list = LookUpEnvironment("KVZ_FAULT_PLANT");
  char word[32];
  while (list != nullptr && *list != '\0') {
    list = NextWord(list, word, sizeof word);
    if (std::strcmp(word, fault) == 0) return true;
  }
  return false;
}

void RefuseUnknownPlants() {
  const char* list = LookUpEnvironment("KVZ_FAULT_PLANT");
  char word[32];
  while (list != nullptr && *list != '\0') {
    list = NextWord(list, word, sizeof word);
    if (*word != '\0' && !Known(word)) StopForUnknownPlant(word);
  }
}

const HostCalls& Calls() {
  static const HostCalls calls = [] {
    RefuseUnknownPlants();
    host_calls = PlatformCalls();
    HostCalls planted = host_calls;
    for (const auto& fault : kPlantedFaults) {
      if (Planted(fault.word)) fault.plant(planted);
    }
    return planted;
  }();
  return calls;
}

const char* RenameCallName(const char* from, const char* to) {
  if (IsKeptNameOf(to, from)) return "rename-old";
  if (IsKeptNameOf(from, to)) return "put-back";
  return "rename";
}

}  // namespace host
