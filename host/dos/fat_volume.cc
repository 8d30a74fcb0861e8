/*
 * Finds a way to read a drive's raw sectors and follows the FAT through it. OpenVolume tries three
 * DOS calls and then the BIOS, keeps the first way that brings a valid boot sector, and takes the
 * volume's layout from it. Later reads and writes go through Sector, which uses that same way.
 * FatEntry and ReadFolderSector each keep what they read last in the caller's scratch buffer,
 * which must outlive the volume. ForgetSectors has to run before a fresh look, or those kept
 * sectors answer in place of the disk.
 */
#include "host/dos/fat_volume.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/fault_hook.h"

namespace host {
namespace {

// Counted from 1, because OpenVolume takes a sector_access of 0 to mean that no way was found. Its
// loop runs from kDosShort to kDosFat32, so the DOS ways must stay consecutive.
enum Way : uint8_t { kDosShort = 1, kDosPacket, kDosFat32, kBios };

constexpr uint16_t kRemoteBit = 0x1000;  // IOCTL 4409h: a redirected drive
constexpr int kBiosDisks = 4;
constexpr int kPartitionEntries = 4;
constexpr uint16_t kFolderWrite = 0x4001;  // 7305h: a write, of folder data

// What int 25h and 7305h take for a sector number beyond 16 bits.
struct ReadPacket {
  uint32_t sector;
  uint16_t count;
  uint16_t offset;
  uint16_t segment;
} __attribute__((packed));

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) { return Get16(at) | static_cast<uint32_t>(Get16(at + 2)) << 16; }

// Reads (or writes) one sector through DOS; DOSBox's DOS answers without doing either.
bool ByDos(bool write, uint8_t drive, uint8_t way, uint32_t sector, uint8_t* buffer) {
  if (FaultHere(write ? "disk-write" : "disk-read")) return false;
  static ReadPacket packet;
  packet = {sector, 1, Near(buffer), DataSegment()};
  InterruptRegisters registers;
  if (way == kDosShort) {
    // DX holds 16 bits: sector 10005h would otherwise be cut to 5, another sector altogether.
    if (sector > 0xFFFF) return false;
    registers.ax = drive;
    registers.cx = 1;
    registers.dx = static_cast<uint16_t>(sector);
    registers.bx = Near(buffer);
    return (AbsoluteDisk(write, registers) & kCarryFlag) == 0;
  }
  // CX = FFFFh tells int 25h and 26h that BX points to a packet, which carries the real count of
  // 1.
  registers.cx = 0xFFFF;
  registers.bx = Near(&packet);
  if (way == kDosPacket) {
    registers.ax = drive;
    return (AbsoluteDisk(write, registers) & kCarryFlag) == 0;
  }
  registers.ax = 0x7305;
  // 7305h counts drives from 1 and int 25h from 0: C: is 3 here and 2 above.
  registers.dx = static_cast<uint16_t>(drive + 1);
  registers.si = write ? kFolderWrite : 0;
  return DosCall(nullptr, registers) == 0;
}

bool ReadByDos(uint8_t drive, uint8_t way, uint32_t sector, uint8_t* buffer) {
  return ByDos(false, drive, way, sector, buffer);
}

bool ByBios(bool write, uint8_t disk, uint16_t heads, uint16_t sectors, uint32_t sector,
            uint8_t* buffer) {
  if (FaultHere(write ? "disk-write" : "disk-read")) return false;
  // With 16 heads and 63 sectors, sector 63 is cylinder 0, head 1, sector 1. Heads and sectors
  // must not be 0; FindOnBiosDisk sees to that.
  uint32_t cylinder = sector / (heads * sectors);
  if (cylinder > 1023) return false;
  InterruptRegisters registers;
  registers.ax = write ? 0x0301 : 0x0201;
  // CH takes the cylinder's low eight bits, and bits 6 and 7 of CL its top two, hence the limit of
  // 1023. Cylinder 300 (12Ch) gives CH = 2Ch and sets bit 6 of CL. Sectors count from 1.
  registers.cx = static_cast<uint16_t>((cylinder & 0xFF) << 8 | (cylinder >> 2 & 0xC0) |
                                       (sector % sectors + 1));
  registers.dx = static_cast<uint16_t>((sector / sectors % heads) << 8 | disk);
  registers.bx = Near(buffer);
  return (DiskBios(registers) & kCarryFlag) == 0;
}

bool ReadByBios(uint8_t disk, uint16_t heads, uint16_t sectors, uint32_t sector, uint8_t* buffer) {
  return ByBios(false, disk, heads, sectors, sector, buffer);
}

// Through the way the volume was found: a sector is never written by a way that read nothing.
bool Sector(bool write, const FatVolume& volume, uint32_t sector, uint8_t* buffer) {
  if (volume.sector_access == kBios) {
    // The volume's sector numbers count from its boot sector, the BIOS's from the start of the
    // disk.
    return ByBios(write, volume.bios_disk, volume.bios_heads, volume.bios_sectors,
                  volume.bios_start + sector, buffer);
  }
  return ByDos(write, volume.drive, volume.sector_access, sector, buffer);
}

bool ReadSector(const FatVolume& volume, uint32_t sector, uint8_t* buffer) {
  return Sector(false, volume, sector, buffer);
}

bool PowerOfTwo(uint32_t x) { return x != 0 && (x & (x - 1)) == 0; }

// Takes the volume's layout from its boot sector; false when it holds no FAT's.
bool TakeBootSector(const uint8_t* boot, size_t room, FatVolume* volume) {
  uint16_t sector_size = Get16(boot + 0x0B);
  uint8_t per_cluster = boot[0x0D];
  uint16_t reserved = Get16(boot + 0x0E);
  uint8_t fats = boot[0x10];
  uint16_t root_entries = Get16(boot + 0x11);
  // A 16-bit count of 0 means that the 32-bit field further on holds the number; the FAT's size
  // below works alike.
  uint32_t total = Get16(boot + 0x13) != 0 ? Get16(boot + 0x13) : Get32(boot + 0x20);
  uint32_t fat_size = Get16(boot + 0x16) != 0 ? Get16(boot + 0x16) : Get32(boot + 0x24);
  // The room for three sectors is needed later: two for the FAT window and one for a folder
  // sector.
  if (boot[510] != 0x55 || boot[511] != 0xAA || sector_size < 512 || !PowerOfTwo(sector_size) ||
      3u * sector_size > room || !PowerOfTwo(per_cluster) || reserved == 0 || fats == 0 ||
      fats > 2 || fat_size == 0 || total == 0) {
    return false;
  }
  volume->sector_size = sector_size;
  volume->sectors_per_cluster = per_cluster;
  volume->fat_start = reserved;
  volume->root_start = reserved + fats * fat_size;
  // Rounded up to whole sectors: 512 entries of 32 bytes fill 32 sectors of 512. With no fixed
  // root this is 0.
  volume->root_sectors = (root_entries * 32u + sector_size - 1) / sector_size;
  volume->data_start = volume->root_start + volume->root_sectors;
  // Keeps the unsigned subtraction below from wrapping to a huge cluster count.
  if (total <= volume->data_start) return false;
  volume->clusters = (total - volume->data_start) / per_cluster;
  // The cluster count alone decides the width of an entry: 4084 clusters make FAT12, 4085 make
  // FAT16, 65525 make FAT32.
  volume->fat_bits = volume->clusters < 4085 ? 12 : volume->clusters < 65525 ? 16 : 32;
  volume->root_cluster = volume->fat_bits == 32 ? Get32(boot + 0x2C) : 0;
  // The FAT must hold an entry for every cluster.
  return static_cast<uint64_t>(fat_size) * sector_size * 8 >=
         static_cast<uint64_t>(volume->clusters + 2) * volume->fat_bits;
}

// What DOS says of the drive's clusters (36h), to tell which BIOS disk holds it.
bool DosGeometry(uint8_t drive, uint16_t* per_cluster, uint16_t* sector_size, uint16_t* total) {
  InterruptRegisters registers;
  registers.ax = 0x3600;
  registers.dx = static_cast<uint16_t>(drive + 1);
  // 36h reports a bad drive by FFFFh in AX, so the answer is judged by AX and not by DosCall's
  // result.
  DosCall(nullptr, registers);
  *per_cluster = registers.ax;
  *sector_size = registers.cx;
  *total = registers.dx;
  return registers.ax != 0xFFFF;
}

bool IsFatPartition(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
         type == 0x0E;
}

// An emulator whose int 25h reads nothing: the partition of a BIOS disk whose boot sector
// gives the clusters DOS gives for the drive. Two such partitions (two images made alike)
// cannot be told apart: *matches counts them, and the volume is the first.
bool FindOnBiosDisk(uint8_t* scratch, size_t size, FatVolume* volume, int* matches) {
  *matches = 0;
  uint16_t per_cluster, sector_size, total;
  if (!DosGeometry(volume->drive, &per_cluster, &sector_size, &total)) return false;
  FatVolume first;
  for (int disk = 0x80; disk < 0x80 + kBiosDisks; ++disk) {
    InterruptRegisters registers;
    registers.ax = 0x0800;
    registers.dx = static_cast<uint16_t>(disk);
    // Zero sectors per track would make ByBios divide by zero.
    if ((DiskBios(registers) & kCarryFlag) != 0 || (registers.cx & 0x3F) == 0) continue;
    uint16_t sectors = registers.cx & 0x3F;
    // The BIOS gives the highest head number, not the count: 15 means 16 heads.
    uint16_t heads = static_cast<uint16_t>((registers.dx >> 8) + 1);
    static uint8_t table[16 * kPartitionEntries];
    if (!ReadByBios(static_cast<uint8_t>(disk), heads, sectors, 0, scratch)) continue;
    // Copied out because the boot sectors read in the loop below overwrite the scratch buffer.
    std::memcpy(table, scratch + 446, sizeof table);
    for (int entry = 0; entry < kPartitionEntries; ++entry) {
      const uint8_t* at = table + 16 * entry;
      if (!IsFatPartition(at[4])) continue;
      FatVolume found = *volume;
      found.sector_access = kBios;
      found.bios_disk = static_cast<uint8_t>(disk);
      found.bios_start = Get32(at + 8);
      found.bios_heads = heads;
      found.bios_sectors = sectors;
      if (!ReadSector(found, 0, scratch) || !TakeBootSector(scratch, size, &found)) continue;
      // The count goes up only when all three figures agree, since it stands last in the chain of
      // conditions.
      if (found.sectors_per_cluster == per_cluster && found.sector_size == sector_size &&
          found.clusters == total && ++*matches == 1) {
        first = found;
      }
    }
  }
  if (*matches > 0) *volume = first;
  return *matches > 0;
}

bool IsRemote(uint8_t drive) {
  InterruptRegisters registers;
  registers.ax = 0x4409;
  registers.bx = static_cast<uint16_t>(drive + 1);
  // A failed call counts as a local drive, so OpenVolume goes on and tries to read it.
  return DosCall(nullptr, registers) == 0 && (registers.dx & kRemoteBit) != 0;
}

}  // namespace

VolumeKind OpenVolume(uint8_t drive, uint8_t* scratch, size_t size, FatVolume* volume) {
  if (IsRemote(drive)) return VolumeKind::kNoFat;
  *volume = FatVolume();
  volume->drive = drive;
  bool dos_read_something = false;
  for (uint8_t way = kDosShort; way <= kDosFat32; ++way) {
    // Cleared so that a read that reports success but stores nothing leaves a zero signature,
    // which the test of bytes 510 and 511 below relies on.
    std::memset(scratch, 0, 512);
    if (!ReadByDos(drive, way, 0, scratch)) continue;
    // Set before the boot sector is judged and put back to 0 when it is turned down, so that the
    // next way, or the BIOS, gets its turn.
    volume->sector_access = way;
    if (TakeBootSector(scratch, size, volume)) break;
    dos_read_something = dos_read_something || scratch[510] != 0 || scratch[511] != 0;
    volume->sector_access = 0;
  }
  if (volume->sector_access == 0) {
    int matches;
    if (!FindOnBiosDisk(scratch, size, volume, &matches)) {
      // A drive whose every read "works" and brings nothing is an emulator's host folder.
      return dos_read_something ? VolumeKind::kUnreadable : VolumeKind::kNoFat;
    }
    // With two candidates a write could land on the wrong disk, so the drive counts as unreadable.
    if (matches > 1) return VolumeKind::kUnreadable;
  }
  volume->window = scratch;
  // With 512-byte sectors the FAT window takes bytes 0 to 1023 of the scratch buffer, and the
  // folder sector 1024 to 1535.
  volume->folder_sector = scratch + 2 * volume->sector_size;
  return VolumeKind::kFat;
}

bool FatEntry(FatVolume& volume, uint32_t cluster, uint32_t* next) {
  // Entries 0 and 1 stand for no cluster, so the numbers run from 2 to clusters + 1.
  if (cluster < 2 || cluster > volume.clusters + 1) return false;
  // A FAT12 entry takes a byte and a half: cluster 341 starts at byte 511 and, with 512-byte
  // sectors, runs into the next one.
  uint32_t offset = volume.fat_bits == 12   ? cluster + cluster / 2
                    : volume.fat_bits == 16 ? cluster * 2
                                            : cluster * 4;
  uint32_t sector = volume.fat_start + offset / volume.sector_size;
  offset %= volume.sector_size;
  if (sector != volume.window_sector) {
    // Two sectors, so that a FAT12 entry across their border is whole.
    volume.window_sector = 0xFFFFFFFFu;
    if (!ReadSector(volume, sector, volume.window) ||
        !ReadSector(volume, sector + 1, volume.window + volume.sector_size)) {
      return false;
    }
    // Set only after both reads succeed, so a half-filled window is not taken for a good one at
    // the next call.
    volume.window_sector = sector;
  }
  const uint8_t* at = volume.window + offset;
  // Two FAT12 entries share three bytes: clusters 2 and 3 lie in bytes 3 to 5. The even one is the
  // low 12 bits of the pair at byte 3, the odd one the high 12 bits of the pair at byte 4.
  if (volume.fat_bits == 12) {
    uint16_t pair = Get16(at);
    *next = (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
  } else {
    *next = volume.fat_bits == 16 ? Get16(at) : Get32(at) & 0x0FFFFFFF;
  }
  return true;
}

bool EndsChain(const FatVolume& volume, uint32_t entry) {
  // The bad-cluster mark, FF7h in FAT12, lies just below the limit and does not end a chain;
  // CollectChain turns it down as out of range.
  uint32_t end = volume.fat_bits == 12 ? 0xFF8 : volume.fat_bits == 16 ? 0xFFF8 : 0x0FFFFFF8;
  return entry >= end;
}

void ForgetSectors(FatVolume& volume) {
  // FFFFFFFFh stands for no sector held, so the next call of FatEntry or ReadFolderSector goes to
  // the disk.
  volume.window_sector = 0xFFFFFFFFu;
  volume.folder_sector_number = 0xFFFFFFFFu;
}

bool ReadFolderSector(FatVolume& volume, uint32_t sector) {
  if (sector == volume.folder_sector_number) return true;
  // Dropped first, because a failed read may leave the buffer partly overwritten.
  volume.folder_sector_number = 0xFFFFFFFFu;
  if (!ReadSector(volume, sector, volume.folder_sector)) return false;
  volume.folder_sector_number = sector;
  return true;
}

bool WriteFolderSector(FatVolume& volume, uint32_t sector) {
  // Dropped even when the write succeeds: DropEntry reads the sector back to check it, and would
  // otherwise only see its own buffer again.
  volume.folder_sector_number = 0xFFFFFFFFu;
  return Sector(true, volume, sector, volume.folder_sector);
}

}  // namespace host
