/*
 * Runs ReplaceKeepingOld and SettleKept against a folder held in a map, with fake host calls in
 * place of a real disk. The fakes share the global `folder`: they change its files, act out the
 * faults planted in it, and some log their steps there. Each case therefore assigns a fresh
 * `folder` before its call, then compares the files left behind and, for the replace, the ticks
 * waited and the order of the steps.
 */
#include "replace/kept_copy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/error_numbers.h"

namespace replace {
namespace {

using host::kAccessDenied;
using host::kDiskWriteError;
using host::kFileNotFound;
using host::kLeftFileUntrusted;
using host::Presence;

// A folder in memory, and the faults a case plants in it.
struct FakeFolder {
  std::map<std::string, std::string> files;
  std::set<std::string> unreadable = {};  // looks at these fail
  std::string failing_rename_to = "";     // a rename to this name fails once
  std::string failing_remove = "";        // the delete of this name fails once
  bool lookable = true;                   // whether the host can look at the drive
  int ticks = 0;
  std::vector<std::string> steps = {};  // "rename", "on-disk", "flush" and "remove", in order
} folder;

// A planted fault comes before any change, so a failed rename leaves both names as they were,
// though its step is still logged.
int Rename(const char* from, const char* to, host::RenameStep) {
  folder.steps.push_back("rename");
  if (folder.failing_rename_to == to) {
    // Cleared so that the next rename to this name works: after the new list fails to become
    // XFERS.PCB, the old one must still be able to go back there.
    folder.failing_rename_to.clear();
    return kDiskWriteError;
  }
  if (!folder.files.count(from)) return kFileNotFound;
  // This refusal sends a replace that finds XFERS.OLD taken into StepAsideFailed.
  if (folder.files.count(to)) return kAccessDenied;  // never over a file
  folder.files[to] = folder.files[from];
  folder.files.erase(from);
  return 0;
}
int PutOnDisk(const char*) {
  folder.steps.push_back("on-disk");
  return 0;
}
int Flush(const char*) {
  folder.steps.push_back("flush");
  return 0;
}
Presence PresenceOf(const char* name) {
  // Checked before the map, so a name can be in `files` and still give kUnknown, which the code
  // must treat as neither present nor absent.
  if (folder.unreadable.count(name)) return Presence::kUnknown;
  return folder.files.count(name) ? Presence::kPresent : Presence::kAbsent;
}
int Remove(const char* name) {
  folder.steps.push_back("remove");
  if (folder.failing_remove == name) {
    folder.failing_remove.clear();
    return kAccessDenied;
  }
  return folder.files.erase(name) ? 0 : kFileNotFound;
}
// Only counts: no other node acts meanwhile, so a kept copy outlasts every wait.
void Tick() { ++folder.ticks; }
int RemoveLeft(DriveLook*, const char* name) {
  // Without a look nothing is removed or logged, and the error ends Delete's tries at once.
  return folder.lookable ? Remove(name) : kLeftFileUntrusted;
}
bool HoldsList(const char* name) {
  // The name must be in the folder, as operator[] would add a missing one; SettleKept asks only
  // after seeing the file present.
  const std::string& data = folder.files[name];
  return !data.empty() && data.find('\0') == std::string::npos;
}

const KeptCopyCalls kCalls = {.rename = Rename,
                              .put_on_disk = PutOnDisk,
                              .flush_folder = Flush,
                              .presence_of = PresenceOf,
                              .remove = Remove,
                              .wait_tick = Tick,
                              .remove_left = RemoveLeft,
                              .holds_a_list = HoldsList,
                              .ticks_before_stale = 3};
// A host whose renames reach the disk only with the flush before a delete (DOS).
const KeptCopyCalls kCallsFlushingOnlyBeforeADelete = [] {
  KeptCopyCalls calls = kCalls;
  // PutOnDisk then returns 0 without a step, leaving the flush in Delete as the only one.
  calls.put_on_disk = nullptr;
  return calls;
}();

// True when each delete comes after a flush that came after every rename before it.
bool RenamesOnDiskBeforeEachDelete(const std::vector<std::string>& steps) {
  // "on-disk" does not count here: rename, flush, remove passes, while rename, on-disk, remove
  // fails. A second remove needs no new flush unless a rename came between.
  bool renamed_since_flush = false;
  for (const std::string& step : steps) {
    if (step == "remove" && renamed_since_flush) return false;
    if (step == "rename") renamed_since_flush = true;
    if (step == "flush") renamed_since_flush = false;
  }
  return true;
}

using Files = std::map<std::string, std::string>;

TEST(KeptCopy, ReplaceLeavesTheNewListAndNoCopy) {
  struct Case {
    const char* what;
    Files before;
    std::string failing_rename_to;
    std::string failing_remove;
    int error;
    Files after;
    // With a limit of 3, the left copy costs 2 ticks: the first two failed rounds wait, the third
    // deletes the copy, and the fourth replaces the list.
    int ticks;
  } cases[] = {
      {"a first list", {{"NEW", "n"}}, "", "", 0, {{"XFERS.PCB", "n"}}, 0},
      {"over the old list", {{"NEW", "n"}, {"XFERS.PCB", "o"}}, "", "", 0, {{"XFERS.PCB", "n"}}, 0},
      {"a copy a stopped run left goes once it stays",
       {{"NEW", "n"}, {"XFERS.PCB", "o"}, {"XFERS.OLD", "x"}},
       "",
       "",
       0,
       {{"XFERS.PCB", "n"}},
       2},
      {"a failed rename puts the old list back",
       {{"NEW", "n"}, {"XFERS.PCB", "o"}},
       "XFERS.PCB",
       "",
       kDiskWriteError,
       {{"NEW", "n"}, {"XFERS.PCB", "o"}},
       0},
      {"a delete that fails is tried again",
       {{"NEW", "n"}, {"XFERS.PCB", "o"}},
       "",
       "XFERS.OLD",
       0,
       {{"XFERS.PCB", "n"}},
       0},
  };
  for (const KeptCopyCalls* calls : {&kCalls, &kCallsFlushingOnlyBeforeADelete}) {
    for (const Case& c : cases) {
      // The fields not given take their defaults, so the steps and ticks of the case before are
      // gone and the drive can be looked at.
      folder = {c.before, {}, c.failing_rename_to, c.failing_remove};
      EXPECT_EQ(ReplaceKeepingOld(*calls, "NEW", "XFERS.PCB"), c.error) << c.what;
      EXPECT_EQ(folder.files, c.after) << c.what;
      EXPECT_EQ(folder.ticks, c.ticks) << c.what;
      EXPECT_TRUE(RenamesOnDiskBeforeEachDelete(folder.steps)) << c.what;
    }
  }
}

TEST(KeptCopy, EachRenameIsOnTheDiskBeforeTheOldListGoes) {
  folder = {{{"NEW", "n"}, {"XFERS.PCB", "o"}}};
  ASSERT_EQ(ReplaceKeepingOld(kCalls, "NEW", "XFERS.PCB"), 0);
  // The flush comes even though both renames were already put on the disk, since Delete asks for
  // it before each try at a file of our own.
  EXPECT_EQ(folder.steps, (std::vector<std::string>{"rename", "on-disk", "rename", "on-disk",
                                                    "flush", "remove"}));
}

TEST(KeptCopy, ALeftCopyIsSettledOnlyWhereTheLooksAreSure) {
  struct Case {
    const char* what;
    Files before;
    std::set<std::string> unreadable;
    bool lookable;
    int error;
    Files after;
  } cases[] = {
      {"beside the list: deleted",
       {{"XFERS.PCB", "o"}, {"XFERS.OLD", "x"}},
       {},
       true,
       0,
       {{"XFERS.PCB", "o"}}},
      {"alone: put back", {{"XFERS.OLD", "x"}}, {}, true, 0, {{"XFERS.PCB", "x"}}},
      {"beside a list a cut left as NUL bytes: put back in its place",
       {{"XFERS.PCB", std::string(3, '\0')}, {"XFERS.OLD", "x"}},
       {},
       true,
       0,
       {{"XFERS.PCB", "x"}}},
      {"beside a list a cut left empty: put back in its place",
       {{"XFERS.PCB", ""}, {"XFERS.OLD", "x"}},
       {},
       true,
       0,
       {{"XFERS.PCB", "x"}}},
      {"the look at the list fails: kept",
       {{"XFERS.OLD", "x"}},
       {"XFERS.PCB"},
       true,
       0,
       {{"XFERS.OLD", "x"}}},
      {"the look at the copy fails: kept",
       {{"XFERS.OLD", "x"}},
       {"XFERS.OLD"},
       true,
       0,
       {{"XFERS.OLD", "x"}}},
      {"the drive cannot be looked at: kept beside the list, and said",
       {{"XFERS.PCB", "o"}, {"XFERS.OLD", "x"}},
       {},
       false,
       kLeftFileUntrusted,
       {{"XFERS.PCB", "o"}, {"XFERS.OLD", "x"}}},
  };
  for (const Case& c : cases) {
    folder = {c.before, c.unreadable, "", "", c.lookable};
    bool found = false;
    // The null look only passes through to RemoveLeft, which goes by `lookable` instead.
    EXPECT_EQ(SettleKept(kCalls, "XFERS.PCB", nullptr, &found), c.error) << c.what;
    EXPECT_EQ(folder.files, c.after) << c.what;
  }
}

}  // namespace
}  // namespace replace
