#include "replace/kept_copy.h"

#include <cstring>

#include "host/error_numbers.h"
#include "host/file_system.h"
#include "replace/kept_name.h"

namespace replace {

using host::Presence;
using host::RenameStep;
namespace {

constexpr int kReplaceAttempts = 60;
constexpr int kDeleteAttempts = 3;

// What a round of the replace leaves: the replace finished (done or failed, by its error),
// or another round to go.
enum class Round { kFinished, kAgain };

int PutOnDisk(const KeptCopyCalls& calls, const char* name) {
  return calls.put_on_disk == nullptr ? 0 : calls.put_on_disk(name);
}

// A kept copy that stays for ticks_before_stale was left by a run stopped between its
// renames; a shorter one is another node's, between its renames. A failed look finds none.
bool KeptLeftOver(const KeptCopyCalls& calls, const char* kept) {
  for (int ticks = 0; calls.presence_of(kept) == Presence::kPresent; ++ticks) {
    if (ticks >= calls.ticks_before_stale) return true;
    calls.wait_tick();
  }
  return false;
}

// Whose file a delete is for: our own kept copy, the renames before it ours too, or one a
// stopped run left, which goes by the look at its drive.
struct Whose {
  bool ours;
  DriveLook* look;
};
constexpr Whose kOurs = {true, nullptr};

// Deletes `name`. Ours goes once the renames before are on the disk: a disk that takes
// writes out of order (MS-DOS writes a delete's FAT first) could otherwise free the clusters
// of a file that the folder on the disk still names where the new list's name should be. A
// failed delete is tried again, and counts as done once the file is gone: gone is gone,
// whatever code a redirector gives for a file that is not there.
int Delete(const KeptCopyCalls& calls, const char* name, const Whose& whose) {
  int error = 0;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    if (whose.ours && (error = calls.flush_folder(name)) != 0) return error;
    error = whose.ours ? calls.remove(name) : calls.remove_left(whose.look, name);
    if (error == 0 || calls.presence_of(name) == Presence::kAbsent) return 0;
    if (error == host::kLeftFileUntrusted) break;  // the look would fail again
  }
  return error;
}

int PutBack(const KeptCopyCalls& calls, const char* kept, const char* target) {
  int error = calls.rename(kept, target, RenameStep::kPutBack);
  return error != 0 ? error : PutOnDisk(calls, target);
}

// A left kept copy goes beside a list (deleted as `whose`) and back where the board looks
// without one; where the look at the list fails, it stays for a later run.
int ClearLeftKept(const KeptCopyCalls& calls, const Whose& whose, const char* target,
                  const char* kept) {
  Presence list = calls.presence_of(target);
  if (list == Presence::kPresent) return Delete(calls, kept, whose);
  return list == Presence::kAbsent ? PutBack(calls, kept, target) : 0;
}

// The old list is under its kept name: the new one takes its place. `*error` is 0 when
// done, else the error, once the replace is finished.
Round TakePlace(const KeptCopyCalls& calls, const char* from, const char* to, const char* kept,
                int* error) {
  *error = calls.rename(from, to, RenameStep::kTakePlace);
  if (*error == 0) {
    *error = PutOnDisk(calls, to);
    if (*error == 0) *error = Delete(calls, kept, kOurs);
    return Round::kFinished;
  }
  Presence list = calls.presence_of(to);
  if (list == Presence::kAbsent) {
    PutBack(calls, kept, to);  // the old list back where the board looks
  } else if (list == Presence::kPresent) {
    // Another node's new list came first: ours goes over it in the next round.
    *error = Delete(calls, kept, kOurs);
    return *error != 0 ? Round::kFinished : Round::kAgain;
  }
  return Round::kFinished;
}

// Nothing stepped aside: the list is missing (a first list), another node holds the kept
// name, or a stopped run left it.
Round StepAsideFailed(const KeptCopyCalls& calls, const char* from, const char* to,
                      const char* kept, int* ticks, int* error) {
  // "No list yet" is what both names show, not the rename's code: dosemu2 answers 3 for a
  // missing file where DOS answers 2.
  Presence copy = calls.presence_of(kept);
  if (copy == Presence::kAbsent && calls.presence_of(to) == Presence::kAbsent) {
    *error = calls.rename(from, to, RenameStep::kTakePlace);
    if (*error == 0) {
      *error = PutOnDisk(calls, to);
      return Round::kFinished;
    }
    return calls.presence_of(to) == Presence::kPresent ? Round::kAgain : Round::kFinished;
  }
  if (copy == Presence::kAbsent) return Round::kAgain;  // the kept name was freed meanwhile
  if (++*ticks < calls.ticks_before_stale) {
    calls.wait_tick();  // another node is between its renames
    return Round::kAgain;
  }
  *ticks = 0;
  *error = copy == Presence::kPresent ? ClearLeftKept(calls, kOurs, to, kept) : 0;
  return *error != 0 ? Round::kFinished : Round::kAgain;
}

}  // namespace

// Only the node that moved a list to the kept name deletes it, and no node moves a list out
// of the kept name that another holds, so no two nodes undo each other.
int ReplaceKeepingOld(const KeptCopyCalls& calls, const char* from, const char* to) {
  char kept[host::kMaxHostName];
  if (!KeptName(to, kept, sizeof kept)) return host::kPathNotFound;
  int ticks = 0;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    int error = calls.rename(to, kept, RenameStep::kStepAside);
    if (error == 0 && (error = PutOnDisk(calls, kept)) != 0) {
      if (calls.presence_of(to) == Presence::kAbsent) PutBack(calls, kept, to);
      return error;
    }
    Round round = error == 0 ? TakePlace(calls, from, to, kept, &error)
                             : StepAsideFailed(calls, from, to, kept, &ticks, &error);
    if (round == Round::kFinished) return error;
  }
  return host::kAccessDenied;
}

// A list that a cut left as nothing, or as NUL bytes where the host lost its data, is no list
// to keep: the kept copy beside it is.
int SettleKept(const KeptCopyCalls& calls, const char* target, DriveLook* look, bool* found) {
  char kept[host::kMaxHostName];
  if (!KeptName(target, kept, sizeof kept)) return host::kPathNotFound;
  const Whose left = {false, look};
  if (!KeptLeftOver(calls, kept)) return 0;
  *found = true;
  int error = 0;
  if (calls.presence_of(target) == Presence::kPresent && !calls.holds_a_list(target)) {
    error = Delete(calls, target, left);
  }
  // Where the garbage could not go, both stay for a later run.
  if (error == 0) error = ClearLeftKept(calls, left, target, kept);
  return error == host::kLeftFileUntrusted ? error : 0;
}

bool HoldsAList(const char* name) {
  host::FileHandle handle;
  if (host::OpenForReading(name, &handle) != 0) return true;
  uint8_t block[256];
  size_t got = 0;
  bool empty = true;
  bool no_nul = true;
  int error = 0;
  while (no_nul && (error = host::ReadBytes(handle, block, sizeof block, &got)) == 0 && got > 0) {
    empty = false;
    no_nul = std::memchr(block, 0, got) == nullptr;
  }
  host::CloseFile(handle);
  return error != 0 || (no_nul && !empty);
}

}  // namespace replace
