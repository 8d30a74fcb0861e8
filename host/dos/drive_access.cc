#include "host/dos/drive_access.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/fault_hook.h"
#include "host/platform.h"

namespace host {
namespace {

enum Method : uint8_t { kDosShort = 1, kDosPacket, kDosFat32, kBios };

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

uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0] | at[1] << 8) | static_cast<uint32_t>(at[2] | at[3] << 8)
                                                         << 16;
}

// Reads (or writes) one sector through DOS; DOSBox's DOS answers without doing either.
bool ByDos(bool write, uint8_t drive, uint8_t method, uint32_t sector, uint8_t* buffer) {
  if (Fault(write ? "disk-write" : "disk-read")) return false;
  static ReadPacket packet;
  packet = {sector, 1, Near(buffer), DataSegment()};
  InterruptRegisters registers;
  if (method == kDosShort) {
    if (sector > 0xFFFF) return false;
    registers.ax = drive;
    registers.cx = 1;
    registers.dx = static_cast<uint16_t>(sector);
    registers.bx = Near(buffer);
    return (AbsoluteDisk(write, registers) & kCarryFlag) == 0;
  }
  registers.cx = 0xFFFF;
  registers.bx = Near(&packet);
  if (method == kDosPacket) {
    registers.ax = drive;
    return (AbsoluteDisk(write, registers) & kCarryFlag) == 0;
  }
  registers.ax = 0x7305;
  registers.dx = static_cast<uint16_t>(drive + 1);
  registers.si = write ? kFolderWrite : 0;
  return DosCall(nullptr, registers) == 0;
}

bool ByBios(bool write, uint8_t disk, uint16_t heads, uint16_t sectors, uint32_t sector,
            uint8_t* buffer) {
  if (Fault(write ? "disk-write" : "disk-read")) return false;
  uint32_t cylinder = sector / (heads * sectors);
  if (cylinder > 1023) return false;
  InterruptRegisters registers;
  registers.ax = write ? 0x0301 : 0x0201;
  registers.cx = static_cast<uint16_t>((cylinder & 0xFF) << 8 | (cylinder >> 2 & 0xC0) |
                                       (sector % sectors + 1));
  registers.dx = static_cast<uint16_t>((sector / sectors % heads) << 8 | disk);
  registers.bx = Near(buffer);
  return (DiskBios(registers) & kCarryFlag) == 0;
}

bool IsFatPartition(uint8_t type) {
  return type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0B || type == 0x0C ||
         type == 0x0E;
}

// The BIOS disk's geometry (int 13h, 08h); false where there is no such disk.
bool DiskGeometry(int disk, uint16_t* heads, uint16_t* sectors) {
  InterruptRegisters registers;
  registers.ax = 0x0800;
  registers.dx = static_cast<uint16_t>(disk);
  if ((DiskBios(registers) & kCarryFlag) != 0 || (registers.cx & 0x3F) == 0) return false;
  *sectors = registers.cx & 0x3F;
  *heads = static_cast<uint16_t>((registers.dx >> 8) + 1);
  return true;
}

}  // namespace

int CanonicalName(const char* name, char* canonical, size_t size) {
  if (size < kMaxHostName) return kDosPathNotFound;
  InterruptRegisters registers;
  registers.ax = 0x6000;
  registers.si = Near(name);
  registers.di = Near(canonical);
  return DosCall("canonical-name", registers, kDosPathNotFound);
}

bool DriveIsRemote(uint8_t drive) {
  InterruptRegisters registers;
  registers.ax = 0x4409;
  registers.bx = static_cast<uint16_t>(drive + 1);
  return DosCall(nullptr, registers) == 0 && (registers.dx & kRemoteBit) != 0;
}

bool DosSectorWay(uint8_t drive, int index, SectorWay* way) {
  if (index < 0 || index >= kDosSectorWays) return false;
  *way = SectorWay();
  way->drive = drive;
  way->method = static_cast<uint8_t>(kDosShort + index);
  return true;
}

// The cursor counts the partition entries of the disks: disk * 4 + entry. The table of a
// disk is read with its first entry and kept for the rest.
bool NextBiosPartition(uint8_t drive, int* cursor, uint8_t* scratch, SectorWay* way) {
  static uint8_t table[16 * kPartitionEntries];
  static uint16_t heads, sectors;
  for (; *cursor < kBiosDisks * kPartitionEntries; ++*cursor) {
    int disk = 0x80 + *cursor / kPartitionEntries;
    int entry = *cursor % kPartitionEntries;
    if (entry == 0) {
      if (!DiskGeometry(disk, &heads, &sectors) ||
          !ByBios(false, static_cast<uint8_t>(disk), heads, sectors, 0, scratch)) {
        *cursor += kPartitionEntries - 1;
        continue;
      }
      std::memcpy(table, scratch + 446, sizeof table);
    }
    const uint8_t* at = table + 16 * entry;
    if (!IsFatPartition(at[4])) continue;
    *way = SectorWay();
    way->drive = drive;
    way->method = kBios;
    way->bios_disk = static_cast<uint8_t>(disk);
    way->bios_start = Get32(at + 8);
    way->bios_heads = heads;
    way->bios_sectors = sectors;
    ++*cursor;
    return true;
  }
  return false;
}

bool DriveClustersOf(uint8_t drive, DriveClusters* clusters) {
  InterruptRegisters registers;
  registers.ax = 0x3600;
  registers.dx = static_cast<uint16_t>(drive + 1);
  DosCall(nullptr, registers);
  clusters->sectors_per_cluster = registers.ax;
  clusters->sector_size = registers.cx;
  clusters->clusters = registers.dx;
  return registers.ax != 0xFFFF;
}

// A sector is never written by a way that read nothing: the look writes by the way it read.
bool TransferSector(const SectorWay& way, bool write, uint32_t sector, uint8_t* buffer) {
  if (way.method == kBios) {
    return ByBios(write, way.bios_disk, way.bios_heads, way.bios_sectors, way.bios_start + sector,
                  buffer);
  }
  return ByDos(write, way.drive, way.method, sector, buffer);
}

// Holds off a multitasker's other tasks (Windows, DESQview) from the read of the sector to its
// write, so that no other node's DOS writes it in between; no answer where there is none.
void HoldOtherTasks(bool hold) {
  InterruptRegisters registers;
  registers.ax = hold ? 0x1681 : 0x1682;
  Multiplex(registers);
  registers = InterruptRegisters();
  registers.ax = hold ? 0x101B : 0x101C;
  SystemBios(registers);
}

}  // namespace host
