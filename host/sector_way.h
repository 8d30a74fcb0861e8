#pragma once

#include <cstdint>

// The ways to a DOS drive's sectors, for the look at its FAT before a left file goes: DOS's
// own (int 25h and 26h, or 7305h for FAT32), or, where an emulator's DOS answers those
// without reading (DOSBox), the BIOS disk that holds the drive's image.
namespace host {

/// One way to a drive's sectors.
struct SectorWay {
  uint8_t drive = 0;   // 0 for A:
  uint8_t method = 0;  // the host's own number for the way; 0 for none
  uint8_t bios_disk = 0;
  uint32_t bios_start = 0;  // the partition's first sector on the BIOS disk
  uint16_t bios_heads = 0;
  uint16_t bios_sectors = 0;  // per track
};

/// What DOS says of a drive's clusters (36h), to tell which BIOS disk holds it.
struct DriveClusters {
  uint16_t sectors_per_cluster = 0;
  uint16_t sector_size = 0;
  uint16_t clusters = 0;
};

/// How many ways DOS itself offers to a drive's sectors.
constexpr int kDosSectorWays = 3;

}  // namespace host
