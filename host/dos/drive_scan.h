#pragma once

#include <cstddef>
#include <cstdint>

#include "host/dos/fat_volume.h"

// A power cut can leave a directory entry that names free clusters, or clusters that another
// entry names too, once the board has written again. DOS's delete frees whatever the entry
// names, so deleting such a file can free another file's clusters. This looks first, and
// where DOS's delete would do harm, gives up the entry alone.
namespace host {

/// How a file that a stopped run left may go.
enum class LeftFileRemoval {
  kDelete,      // DOS's delete frees only clusters the file alone holds, or none at all
  kDropEntry,   // it shares clusters: only its folder entry may go
  kCannotLook,  // a local drive whose FAT or folders could not be read
};

/// The look at the drive that the left files lie on, kept from one file to the next.
class DriveScan {
 public:
  /// `scratch` of `size` bytes (three sectors) holds the sectors read.
  DriveScan(uint8_t* scratch, size_t size) : scratch_(scratch), size_(size) {}
  /// How `name` may go; DOS's buffers must be on the disk first.
  LeftFileRemoval RemovalOf(const char* name);
  /// Marks the entry that the last RemovalOf found deleted, in place, if it is as it was then:
  /// the FAT is not touched. True when the sector was written and reads back so.
  bool DropEntry();

 private:
  uint8_t* scratch_;
  size_t size_;
  bool opened_ = false;
  VolumeKind kind_ = VolumeKind::kUnreadable;
  FatVolume volume_;
  uint64_t entry_at_ = 0;  // the entry of the last look: its sector << 8, and its index
  uint8_t entry_[32] = {};
};

}  // namespace host
