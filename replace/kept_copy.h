#pragma once

#include "host/file_system.h"

// The replace where a rename cannot put one file over another (DOS), or where doing so is
// unsafe (Linux's FAT and exFAT): the old list steps aside under its kept name (KeptName),
// the new one takes the free name, and the kept copy goes. At every moment one of the two
// names holds a whole list. The hosts give the calls; the steps and their rules are here.
namespace replace {

class DriveLook;

/// How many ticks of DOS's clock (55 ms) a kept copy must stay before it counts as left by a
/// stopped run: a node between its two renames holds the kept name for less. DOS's nodes and
/// the Linux build share a folder under DOSBox, so every host waits as long.
constexpr int kTicksBeforeStale = 20;

/// The calls the kept-copy replace is made of; each returns the program's error number.
struct KeptCopyCalls {
  /// Renames `from` to `to`, which must be free, for `step`.
  int (*rename)(const char* from, const char* to, host::RenameStep step) = nullptr;
  /// Puts a file just renamed to `name`, and its folder, on the disk; null where only the
  /// flush before a delete can (DOS, whose disk reset writes every buffer at once).
  int (*put_on_disk)(const char* name) = nullptr;
  /// Puts every rename in the folder that holds `name` on the disk.
  int (*flush_folder)(const char* name) = nullptr;
  /// Looks whether `name` is there.
  host::Presence (*presence_of)(const char* name) = nullptr;
  /// Deletes `name`, its entry before its clusters where the host can order them.
  int (*remove)(const char* name) = nullptr;
  /// Waits one tick of the clock (55 ms).
  void (*wait_tick)() = nullptr;
  /// Deletes `name`, which a stopped run left, and frees no cluster that another file holds
  /// (only its entry goes where it shares some), by `look` where the drive needs one;
  /// kLeftFileUntrusted where that look cannot be had.
  int (*remove_left)(DriveLook* look, const char* name) = nullptr;
  /// False when `name` holds no list at all (HoldsAList).
  bool (*holds_a_list)(const char* name) = nullptr;
  /// How many ticks a kept copy must stay before it counts as left by a stopped run.
  int ticks_before_stale = kTicksBeforeStale;
};

/// Moves `from` over `to` by way of the kept name.
int ReplaceKeepingOld(const KeptCopyCalls& calls, const char* from, const char* to);
/// Settles a kept copy of `target` that a stopped run left: removed beside a list, else put
/// back, over a file that holds no list; a left file goes by `look`. `*found` is set when
/// there was one. Failures to delete or move are left to the replace; kLeftFileUntrusted
/// where the host cannot look.
int SettleKept(const KeptCopyCalls& calls, const char* target, DriveLook* look, bool* found);
/// False when `name` is empty or holds NUL bytes, as a file whose data a power cut lost
/// reads on some hosts; true too when it cannot be read.
bool HoldsAList(const char* name);

}  // namespace replace
