#pragma once

#include <cstddef>
#include <cstdint>

// The sectors of a local drive's FAT and folders, so that the layer can look at a file's
// clusters before DOS frees them, and give up a folder entry without DOS. DOS reads and writes
// them (int 25h and 26h, or 7305h for FAT32); where an emulator's DOS answers those without
// reading (DOSBox), its image is reached through the BIOS disk that matches the drive.
namespace host {

/// Where a drive's FAT and folders lie, and how its sectors are read.
struct FatVolume {
  uint8_t drive = 0;          // 0 for A:
  uint8_t sector_access = 0;  // how sectors are read and written
  uint8_t bios_disk = 0;
  uint32_t bios_start = 0;  // the partition's first sector on the BIOS disk
  uint16_t bios_heads = 0;
  uint16_t bios_sectors = 0;  // per track
  uint16_t sector_size = 0;
  uint8_t sectors_per_cluster = 0;
  uint8_t fat_bits = 0;  // 12, 16 or 32
  uint32_t fat_start = 0;
  uint32_t root_start = 0;  // the fixed root folder of FAT12 and FAT16
  uint32_t root_sectors = 0;
  uint32_t root_cluster = 0;  // FAT32's root folder
  uint32_t data_start = 0;
  uint32_t clusters = 0;      // data clusters: 2 to clusters + 1
  uint8_t* window = nullptr;  // two sectors of the FAT, or one of a folder
  uint32_t window_sector = 0xFFFFFFFFu;
  uint8_t* folder_sector = nullptr;
  uint32_t folder_sector_number = 0xFFFFFFFFu;
};

/// What a look at a drive found.
enum class VolumeKind {
  kFat,        // a FAT the layer can read
  kNoFat,      // a redirector or an emulator's host folder: its host frees the clusters
  kUnreadable  // a local drive whose FAT could not be read
};

/// Finds how to read drive `drive` (0 for A:); `scratch` of `size` bytes (three sectors)
/// holds what is read.
VolumeKind OpenVolume(uint8_t drive, uint8_t* scratch, size_t size, FatVolume* volume);
/// The FAT's entry for `cluster`; false when it could not be read.
bool FatEntry(FatVolume& volume, uint32_t cluster, uint32_t* next);
/// True for an entry that ends a chain.
bool EndsChain(const FatVolume& volume, uint32_t entry);
/// Forgets the sectors held: DOS may have written them since.
void ForgetSectors(FatVolume& volume);
/// Reads sector `sector` of the volume into its folder buffer, unless it is there already.
bool ReadFolderSector(FatVolume& volume, uint32_t sector);
/// Writes the folder buffer to sector `sector` the way it was read; false when that failed.
bool WriteFolderSector(FatVolume& volume, uint32_t sector);

}  // namespace host
