#include "replace/drive_look.h"

#include <cstring>

#include "host/file_system.h"
#include "host/host_calls.h"

namespace replace {
namespace {

bool Transfer(void* context, bool write, uint32_t sector, uint8_t* buffer) {
  return host::Calls().transfer_sector(*static_cast<const host::SectorWay*>(context), write, sector,
                                       buffer);
}

// DOS's disk reset: its buffers go to the disk, and MS-DOS forgets them.
void ResetBuffers(void*) { host::FlushFolder(""); }

void HoldOtherTasks(void*, bool hold) { host::Calls().hold_other_tasks(hold); }

bool SameClusters(const FatLayout& layout, const host::DriveClusters& clusters) {
  return layout.sectors_per_cluster == clusters.sectors_per_cluster &&
         layout.sector_size == clusters.sector_size && layout.clusters == clusters.clusters;
}

}  // namespace

// DOS's own ways first; an emulator whose int 25h reads nothing is read through its BIOS
// disk.
bool DriveLook::TryDosWays(bool* read_something) {
  for (int index = 0; index < host::kDosSectorWays; ++index) {
    std::memset(scratch_, 0, 512);
    host::SectorWay way;
    if (!host::Calls().dos_sector_way(way_.drive, index, &way) ||
        !host::Calls().transfer_sector(way, false, 0, scratch_)) {
      continue;
    }
    if (ReadBootSector(scratch_, size_, &layout_)) {
      way_ = way;
      return true;
    }
    *read_something = *read_something || scratch_[510] != 0 || scratch_[511] != 0;
  }
  return false;
}

// The partition of a BIOS disk whose boot sector gives the clusters DOS gives for the drive.
// Two such partitions (two images made alike) cannot be told apart: *matches counts them,
// and the volume is the first.
bool DriveLook::FindOnBiosDisk(int* matches) {
  *matches = 0;
  host::DriveClusters clusters;
  if (!host::Calls().drive_clusters(way_.drive, &clusters)) return false;
  host::SectorWay way;
  host::SectorWay first;
  FatLayout first_layout;
  for (int cursor = 0; host::Calls().next_bios_partition(way_.drive, &cursor, scratch_, &way);) {
    FatLayout found;
    if (!host::Calls().transfer_sector(way, false, 0, scratch_) ||
        !ReadBootSector(scratch_, size_, &found)) {
      continue;
    }
    if (SameClusters(found, clusters) && ++*matches == 1) {
      first = way;
      first_layout = found;
    }
  }
  if (*matches == 0) return false;
  way_ = first;
  layout_ = first_layout;
  return true;
}

VolumeKind DriveLook::OpenVolume(uint8_t drive) {
  way_ = host::SectorWay();
  way_.drive = drive;
  if (host::Calls().drive_is_remote(drive)) return VolumeKind::kNoFat;
  bool dos_read_something = false;
  if (!TryDosWays(&dos_read_something)) {
    int matches;
    if (!FindOnBiosDisk(&matches)) {
      // A drive whose every read "works" and brings nothing is an emulator's host folder.
      return dos_read_something ? VolumeKind::kUnreadable : VolumeKind::kNoFat;
    }
    if (matches > 1) return VolumeKind::kUnreadable;
  }
  SectorDevice device;
  device.transfer = Transfer;
  device.reset = ResetBuffers;
  device.hold_others = HoldOtherTasks;
  device.context = &way_;
  fat_.Open(device, layout_, scratch_);
  return VolumeKind::kFat;
}

LeftFileRemoval DriveLook::LookAndDrop(const char* name) {
  char path[host::kMaxHostName];
  if (host::Calls().canonical_name(name, path, sizeof path) != 0) {
    ResetBuffers(nullptr);
    return LeftFileRemoval::kCannotLook;
  }
  // A name of a network or a host's share ("\\SERVER\...") has no FAT of ours.
  bool local = path[1] == ':' && path[2] == '\\';
  uint8_t drive = static_cast<uint8_t>((path[0] | 0x20) - 'a');
  if (local && (!opened_ || way_.drive != drive)) {
    kind_ = OpenVolume(drive);
    opened_ = true;
  }
  if (local && kind_ == VolumeKind::kFat) return fat_.LookAndDrop(path + 3);
  ResetBuffers(nullptr);
  if (!local || kind_ == VolumeKind::kNoFat) return LeftFileRemoval::kDelete;
  return LeftFileRemoval::kCannotLook;
}

}  // namespace replace
