#pragma once

#include <cstddef>
#include <cstdint>

#include "host/dos/volume.h"

// A power cut can leave a directory entry that names free clusters, or clusters that another
// entry names too. DOS's delete frees whatever the entry names, so deleting such a file can
// free another file's clusters. This looks first.
namespace host {

/// The drive that the files looked at lie on, found at the first look and kept for the next.
struct DriveLook {
  DriveLook(uint8_t* scratch, size_t size) : scratch(scratch), size(size) {}
  uint8_t* scratch;  // holds the sectors read
  size_t size;
  bool opened = false;
  VolumeKind kind = VolumeKind::kUnreadable;
  Volume volume;
};

/// True when DOS may delete `name` and free only clusters it alone holds: its chain is
/// allocated and ends, and no other entry or chain on the drive names any of it;
/// also true where the drive has no FAT of its own (a redirector, an emulator's host folder).
bool SafeToDelete(const char* name, DriveLook& look);

}  // namespace host
