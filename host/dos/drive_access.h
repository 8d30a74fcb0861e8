#pragma once

#include <cstddef>
#include <cstdint>

#include "host/sector_way.h"

// A DOS drive's sectors: DOS's own ways to them (int 25h and 26h, or 7305h for FAT32), and
// the BIOS disks' partitions, where an emulator's DOS answers those without reading.
namespace host {

/// DOS's full name for a file (60h): drive, folders and the 8.3 name, in capitals.
int CanonicalName(const char* name, char* canonical, size_t size);
/// True for a redirected drive (IOCTL 4409h).
bool DriveIsRemote(uint8_t drive);
/// The `index`th of DOS's ways to a drive's sectors.
bool DosSectorWay(uint8_t drive, int index, SectorWay* way);
/// The next FAT partition of a BIOS disk after `*cursor`.
bool NextBiosPartition(uint8_t drive, int* cursor, uint8_t* scratch, SectorWay* way);
/// What DOS says of a drive's clusters (36h).
bool DriveClustersOf(uint8_t drive, DriveClusters* clusters);
/// Reads or writes one sector by `way`.
bool TransferSector(const SectorWay& way, bool write, uint32_t sector, uint8_t* buffer);
/// Holds a multitasker's other tasks off, or lets them go on.
void HoldOtherTasks(bool hold);

}  // namespace host
