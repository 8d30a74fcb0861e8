#pragma once

#include <cstddef>
#include <cstdint>

#include "host/sector_way.h"
#include "replace/fat_look.h"

// The look at the FAT of the DOS drive that a left file lies on: by DOS's full name of the
// file, through the first of the host's ways to the drive's sectors that reads its FAT.
namespace replace {

/// What a look at a drive found.
enum class VolumeKind {
  kFat,        // a FAT the look can read
  kNoFat,      // a redirector or an emulator's host folder: its host frees the clusters
  kUnreadable  // a local drive whose FAT could not be read
};

/// The look at the drive that the left files lie on, kept from one file to the next.
class DriveLook {
 public:
  /// `scratch` of `size` bytes (three sectors) holds the sectors read.
  DriveLook(uint8_t* scratch, size_t size) : scratch_(scratch), size_(size) {}
  /// Looks at `name` and gives up its entry where it shares clusters: kDelete where DOS may
  /// delete it, kDropEntry once its entry is gone, else kCannotLook.
  LeftFileRemoval LookAndDrop(const char* name);

 private:
  VolumeKind OpenVolume(uint8_t drive);
  bool TryDosWays(bool* read_something);
  bool FindOnBiosDisk(int* matches);

  uint8_t* scratch_;
  size_t size_;
  bool opened_ = false;
  VolumeKind kind_ = VolumeKind::kUnreadable;
  host::SectorWay way_;
  FatLayout layout_;
  FatLook fat_;
};

}  // namespace replace
