#include "replace/put_in_place.h"

#include "host/file_system.h"
#include "host/host_calls.h"
#include "replace/kept_copy.h"
#include "replace/left_files.h"
#include "replace/steps.h"

namespace replace {
namespace {

// DOS's rename cannot put one file over another. Linux's FAT and exFAT write a moved file's
// directory entry only with the file itself, and free the clusters of the file it replaced
// before that: a rename over the old list can leave its entry naming free clusters, and lose
// both lists.
int NeedsKeptCopy(const char* to, bool* kept) {
  const host::HostCalls& calls = host::Calls();
  *kept = calls.rename_to_free_name != nullptr && calls.rename_over == nullptr;
  if (*kept || calls.rename_to_free_name == nullptr || calls.on_fat == nullptr) return 0;
  return calls.on_fat(to, kept);
}

}  // namespace

int PutInPlace(const char* from, const char* to) {
  bool kept;
  int error = NeedsKeptCopy(to, &kept);
  if (error != 0) return error;
  if (!kept) return host::RenameOver(from, to);
  host::Calls().enter_replace(to);
  error = ReplaceKeepingOld(Steps().kept_copy, from, to);
  host::Calls().leave_replace();
  return error;
}

ReplaceSteps OwnSteps() {
  const host::HostCalls& calls = host::Calls();
  ReplaceSteps steps = {.put_in_place = PutInPlace, .settle_left_files = SettleLeftFiles};
  if (calls.rename_to_free_name == nullptr) return steps;
  steps.kept_copy = {.rename = calls.rename_to_free_name,
                     .put_on_disk = calls.put_on_disk,
                     .flush_folder = host::FlushFolder,
                     .presence_of = calls.presence_of,
                     .remove = calls.remove_entry_first,
                     .wait_tick = calls.wait_tick,
                     .remove_left = RemoveLeftFile,
                     .holds_a_list = HoldsAList};
  return steps;
}

}  // namespace replace
