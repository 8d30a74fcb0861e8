#include <cstring>

#include "host/environment.h"
#include "host/error_numbers.h"
#include "host/fault_hook.h"
#include "host/host_calls.h"
#include "replace/steps.h"

// The test build's tables of host calls and of the replace's steps (in place of
// host/host_calls.cc and replace/steps.cc), with the faults that KVZ_FAULT_PLANT=word,word
// names planted on purpose, each for a test that must catch it. Every word a test build knows
// is in kPlantedFaults; any other fails the run.
namespace replace {
namespace {

using host::FileHandle;
using host::HostCalls;
using host::RenameStep;

HostCalls host_calls;    // the host's own, which the planted calls stand in front of
ReplaceSteps own_steps;  // the replace's own, over the planted host calls

// The tables a plant changes.
struct Tables {
  HostCalls& host;
  ReplaceSteps& steps;
};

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
  return own_steps.kept_copy.rename(from, to, RenameStep::kTakePlace) == 0 ? 0
                                                                           : host::kAccessDenied;
}

// The scratch is on the stack: the DOS test build has no room left for it in its data.
int SettleLate(const char* from, const char* to) {
  uint8_t scratch[3 * 512];
  int error = own_steps.settle_left_files(to, scratch, sizeof scratch);
  return error != 0 ? error : own_steps.put_in_place(from, to);
}

// A kept copy that would go back where the board looks is deleted instead.
int DeleteInsteadOfPuttingBack(const char* from, const char* to, RenameStep step) {
  if (step == RenameStep::kPutBack) return own_steps.kept_copy.remove(from);
  return own_steps.kept_copy.rename(from, to, step);
}

int RemoveWithoutALook(DriveLook*, const char* name) { return own_steps.kept_copy.remove(name); }

int OnFatEverywhere(const char* file, bool* fat) {
  int error = host_calls.on_fat(file, fat);
  *fat = true;
  return error;
}

long ClockWithoutTheTime() {
  long now = host_calls.minutes_now();
  return now - now % (24 * 60);
}

void PlantInPlace(Tables& tables) {
  tables.host.create_unnamed = CreateInPlace;
  tables.host.name_unnamed = SucceedNaming;
  tables.steps.put_in_place = SucceedRenaming;
}

void PlantDeleteFirst(Tables& tables) {
  if (tables.steps.kept_copy.rename != nullptr) tables.steps.put_in_place = DeleteFirst;
}

void PlantSettleLate(Tables& tables) {
  tables.steps.settle_left_files = SettleNothing;
  tables.steps.put_in_place = SettleLate;
}

void PlantDeleteLoneOld(Tables& tables) {
  if (tables.steps.kept_copy.rename != nullptr)
    tables.steps.kept_copy.rename = DeleteInsteadOfPuttingBack;
}

void PlantNoLook(Tables& tables) { tables.steps.kept_copy.remove_left = RemoveWithoutALook; }
void PlantSkipFileFlush(Tables& tables) { tables.host.flush_file = SucceedFlushing; }
void PlantSkipFolderFlush(Tables& tables) { tables.host.flush_folder = SucceedFlushingFolder; }

void PlantNoWriteOut(Tables& tables) {
  tables.host.mark_for_write_out = nullptr;
  tables.host.await_write_out = nullptr;
}

void PlantFat(Tables& tables) {
  if (tables.host.on_fat != nullptr) tables.host.on_fat = OnFatEverywhere;
}

void PlantDateOnly(Tables& tables) {
  if (tables.host.minutes_now != nullptr) tables.host.minutes_now = ClockWithoutTheTime;
}

void PlantRetry(Tables& tables) {
  if (tables.host.critical_error_answer != 0) tables.host.critical_error_answer = 1;
}

void PlantAbort(Tables& tables) {
  if (tables.host.critical_error_answer != 0) tables.host.critical_error_answer = 2;
}

// The change notices are the watcher's own table (host/planted_change_notices.cc plants there).
void PlantInTheNotices(Tables&) {}

// Every fault a test build can plant, on the host's calls or on the replace's steps.
const struct {
  const char* word;
  void (*plant)(Tables& tables);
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

// Plants every fault KVZ_FAULT_PLANT names in `host` and `steps`; a plant changes only
// the table its fault lies in.
void PlantNamedFaults(HostCalls& host, ReplaceSteps& steps) {
  Tables tables = {host, steps};
  for (const auto& fault : kPlantedFaults) {
    if (host::Planted(fault.word)) fault.plant(tables);
  }
}

// The host table, planted first: the replace's steps are built over it.
const HostCalls& PlantedHostCalls() {
  static const HostCalls calls = [] {
    host::RefuseUnknownPlants();
    host_calls = host::PlatformCalls();
    HostCalls planted = host_calls;
    ReplaceSteps ignored;
    PlantNamedFaults(planted, ignored);
    return planted;
  }();
  return calls;
}

}  // namespace

const ReplaceSteps& Steps() {
  static const ReplaceSteps steps = [] {
    PlantedHostCalls();
    own_steps = OwnSteps();
    ReplaceSteps planted = own_steps;
    HostCalls ignored = host_calls;
    PlantNamedFaults(ignored, planted);
    return planted;
  }();
  return steps;
}

}  // namespace replace

namespace host {

bool Planted(const char* fault) {
  const char* list = LookUpEnvironment("KVZ_FAULT_PLANT");
  char word[32];
  while (list != nullptr && *list != '\0') {
    list = replace::NextWord(list, word, sizeof word);
    if (std::strcmp(word, fault) == 0) return true;
  }
  return false;
}

void RefuseUnknownPlants() {
  const char* list = LookUpEnvironment("KVZ_FAULT_PLANT");
  char word[32];
  while (list != nullptr && *list != '\0') {
    list = replace::NextWord(list, word, sizeof word);
    if (*word != '\0' && !replace::Known(word)) StopForUnknownPlant(word);
  }
}

const HostCalls& Calls() { return replace::PlantedHostCalls(); }

}  // namespace host
