#include "replace/left_files.h"

#include "host/error_numbers.h"
#include "host/file_system.h"
#include "host/host_calls.h"
#include "replace/drive_look.h"
#include "replace/steps.h"
#include "replace/temporary_name.h"

namespace replace {
namespace {

// The left temporary files beside a target, and what their settling found.
struct LeftTemporaryFiles {
  const char* target;
  DriveLook* look;
  bool found;
  bool trusted;  // each could be looked at
};

void SettleOne(void* context, const char* file_name, long minutes_old) {
  auto& left = *static_cast<LeftTemporaryFiles*>(context);
  char name[host::kMaxTemporaryName];
  if (!IsTemporaryNameOf(file_name, left.target) || minutes_old < kLeftTemporaryMinutes ||
      !NameInFolderOf(left.target, host::kNameSeparators, file_name, name, sizeof name)) {
    return;
  }
  left.found = true;
  // Where no look is needed, a temporary file goes as the host deletes a file.
  int error = left.look != nullptr ? Steps().kept_copy.remove_left(left.look, name)
                                   : host::Calls().remove_left(name);
  bool looked = error != host::kLeftFileUntrusted;
  left.trusted = looked && left.trusted;
}

// Our temporary files an hour old or older go: true when the drive could be looked at for
// each, and *found when there was one.
bool RemoveLeftTemporaryFiles(const char* target, DriveLook* look, bool* found) {
  char pattern[host::kMaxTemporaryName];
  if (!TemporaryPattern(target, pattern, sizeof pattern)) return true;
  LeftTemporaryFiles left = {target, look, false, true};
  host::Calls().each_file_like(pattern, &left, SettleOne);
  *found = left.found;
  return left.trusted;
}

// Where the host frees clusters itself, the order of the steps alone keeps the FAT whole,
// and a left file goes as any other.
int SettleWithoutALook(const char* target) {
  bool found = false;
  RemoveLeftTemporaryFiles(target, nullptr, &found);
  if (Steps().kept_copy.rename == nullptr) return 0;  // no kept copy on this host
  host::Calls().enter_replace(target);
  int error = SettleKept(Steps().kept_copy, target, nullptr, &found);
  host::Calls().leave_replace();
  return error;
}

}  // namespace

// Without a look the host frees the clusters itself (Linux's FAT driver): a left copy goes as
// our own would, its entry first.
int RemoveLeftFile(DriveLook* look, const char* name) {
  if (look == nullptr) return host::Calls().remove_entry_first(name);
  LeftFileRemoval removal = look->LookAndDrop(name);
  if (removal != LeftFileRemoval::kDelete)
    return removal == LeftFileRemoval::kDropEntry ? 0 : host::kLeftFileUntrusted;
  return host::Calls().remove_left(name);
}

int SettleLeftFiles(const char* target, uint8_t* scratch, size_t size) {
  if (host::Calls().canonical_name == nullptr) return SettleWithoutALook(target);
  DriveLook look(scratch, size);
  bool found = false;
  bool trusted = RemoveLeftTemporaryFiles(target, &look, &found);
  int error = SettleKept(Steps().kept_copy, target, &look, &found);
  trusted = trusted && error == 0;
  // After a cut the list itself is looked at too, since its replace deletes it in the end:
  // one that still shares clusters, once our other files are gone, is no list of ours alone.
  if (trusted && found && host::Calls().presence_of(target) == host::Presence::kPresent) {
    trusted = look.LookAndDrop(target) != LeftFileRemoval::kCannotLook;
  }
  if (error == host::kPathNotFound) return error;
  return trusted ? 0 : host::kLeftFileUntrusted;
}

}  // namespace replace
