#include "host/dos/kept_copy_calls.h"

#include "host/dos/break_check.h"
#include "host/dos/dos_call.h"
#include "host/dos/left_files.h"
#include "host/dos/name_calls.h"
#include "host/error_numbers.h"
#include "host/fault_hook.h"
#include "host/host_calls.h"

namespace host {
namespace {

// How many clock ticks another node may keep the old list under its kept name before that
// copy counts as left over.
constexpr int kTicksBeforeStale = 20;

int Rename(const char* from, const char* to) {
  int error = DosRename(RenameCallName(from, to), from, to);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int Remove(const char* name) {
  int error = DosDelete("delete-old", name);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

}  // namespace

KeptCopyCalls DosKeptCopyCalls() {
  // A rename goes to the disk with the disk reset before the delete: put_on_disk is none.
  return {Rename,    nullptr,           FlushFolder, DosPresenceOf,    Remove,
          WaitATick, DosRemoveLeftFile, HoldsAList,  kTicksBeforeStale};
}

int DosRenameOver(const char* from, const char* to) {
  HoldBreaks(true);  // a Ctrl-C now ends the run once the list is in place
  int error = ReplaceKeepingOld(Calls().kept_copy, from, to);
  HoldBreaks(false);
  return error;
}

}  // namespace host
