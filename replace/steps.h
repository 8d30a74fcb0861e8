#pragma once

#include <cstddef>
#include <cstdint>

#include "replace/kept_copy.h"

// The replace's own steps as one table over the host's calls, as the host's calls are one
// table: the test build installs the same with its planted faults in place
// (replace/planted_faults.cc).
namespace replace {

/// The steps of the replace that the rest of the program goes through.
struct ReplaceSteps {
  /// Moves a finished file over its target (PutInPlace).
  int (*put_in_place)(const char* from, const char* to) = nullptr;
  /// Settles what a stopped run left beside a target (SettleLeftFiles).
  int (*settle_left_files)(const char* target, uint8_t* scratch, size_t size) = nullptr;
  /// The kept-copy replace's calls; null where the host replaces a file in one step on every
  /// drive (Windows).
  KeptCopyCalls kept_copy = {};
};

/// The steps over the host's calls as they are.
ReplaceSteps OwnSteps();
/// The steps the program goes through: its own, or in the test build the same with the
/// faults that KVZ_FAULT_PLANT names in place.
const ReplaceSteps& Steps();

}  // namespace replace
