#include "host/dos/drive_scan.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/file_system.h"

namespace host {
namespace {

constexpr int kMaxRuns = 16;         // a list's chain in up to 16 stretches of clusters
constexpr int kMaxDepth = 40;        // folders below the root: DOS's 64-byte paths hold fewer
constexpr uint8_t kLongName = 0x0F;  // the attributes of a long-name entry
constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kLabel = 0x08;
constexpr uint8_t kDeleted = 0xE5;

// What a walk of the FAT or the folders found.
enum class Found { kNo, kYes, kFailed };

// A file's clusters, as stretches of consecutive numbers.
struct Chain {
  uint32_t first[kMaxRuns];
  uint32_t count[kMaxRuns];
  int runs = 0;

  bool Add(uint32_t cluster) {
    if (runs > 0 && first[runs - 1] + count[runs - 1] == cluster) {
      ++count[runs - 1];
      return true;
    }
    if (runs == kMaxRuns) return false;
    first[runs] = cluster;
    count[runs++] = 1;
    return true;
  }
  bool Holds(uint32_t cluster) const {
    for (int i = 0; i < runs; ++i) {
      if (cluster >= first[i] && cluster - first[i] < count[i]) return true;
    }
    return false;
  }
};

// Walks a folder's entries: the fixed root of FAT12 and FAT16, or a chain of clusters.
struct FolderCursor {
  uint32_t cluster = 0;  // 0: the fixed root
  uint32_t sector = 0;   // within the cluster, or within the fixed root
  uint32_t entry = 0;    // within the sector
  uint32_t steps = 0;    // clusters walked, against a chain that loops
  bool failed = false;
};

FolderCursor CursorAt(const FatVolume& volume, uint32_t cluster) {
  FolderCursor cursor;
  cursor.cluster = cluster == 0 ? volume.root_cluster : cluster;
  return cursor;
}

uint32_t SectorOf(const FatVolume& volume, const FolderCursor& cursor) {
  if (cursor.cluster == 0) return volume.root_start + cursor.sector;
  return volume.data_start + (cursor.cluster - 2) * volume.sectors_per_cluster + cursor.sector;
}

// The next entry in use (or deleted), with where it lies; false at the folder's end or when a
// read failed (cursor.failed).
bool NextEntry(FatVolume& volume, FolderCursor& cursor, const uint8_t** entry, uint64_t* where) {
  const uint32_t per_sector = volume.sector_size / 32u;
  for (;;) {
    if (cursor.entry == per_sector) {
      cursor.entry = 0;
      ++cursor.sector;
    }
    bool in_root = cursor.cluster == 0;
    if (in_root && cursor.sector == volume.root_sectors) return false;
    if (!in_root && cursor.sector == volume.sectors_per_cluster) {
      uint32_t next;
      if (!FatEntry(volume, cursor.cluster, &next)) return !(cursor.failed = true);
      if (EndsChain(volume, next)) return false;
      if (next < 2 || ++cursor.steps > volume.clusters) return !(cursor.failed = true);
      cursor.cluster = next;
      cursor.sector = 0;
    }
    uint32_t sector = SectorOf(volume, cursor);
    // Read again each time: a folder below this one may have used the buffer meanwhile.
    if (!ReadFolderSector(volume, sector)) return !(cursor.failed = true);
    const uint8_t* at = volume.folder_sector + 32 * cursor.entry;
    *where = uint64_t{sector} << 8 | cursor.entry++;  // a sector holds at most 128
    if (at[0] == 0) return false;                     // no entry after this one was ever used
    if (at[0] == kDeleted || at[11] == kLongName) continue;
    *entry = at;
    return true;
  }
}

uint32_t FirstCluster(const FatVolume& volume, const uint8_t* entry) {
  uint32_t low = static_cast<uint32_t>(entry[26] | entry[27] << 8);
  uint32_t high = volume.fat_bits == 32 ? static_cast<uint32_t>(entry[20] | entry[21] << 8) : 0;
  return high << 16 | low;
}

// The 11 bytes a folder entry holds for one part of a path ("XFERS.PCB" is "XFERS   PCB").
bool EntryName(const char* part, size_t length, uint8_t (&name)[11]) {
  std::memset(name, ' ', sizeof name);
  size_t at = 0;
  for (size_t i = 0; i < length; ++i) {
    if (part[i] == '.') {
      if (at > 8) return false;
      at = 8;
      continue;
    }
    if (at == 11) return false;
    name[at++] = static_cast<uint8_t>(part[i]);
  }
  if (name[0] == kDeleted) name[0] = 0x05;
  return true;
}

// Finds the entry for the canonical name `path` ("C:\B\XFERS.PCB"): kNo when a folder
// holds no such name.
Found FindEntry(FatVolume& volume, const char* path, uint8_t (&found)[32], uint64_t* where) {
  uint32_t folder = 0;
  const char* part = path + 3;
  for (;;) {
    const char* end = part;
    while (*end != '\0' && *end != '\\') ++end;
    uint8_t name[11];
    if (!EntryName(part, static_cast<size_t>(end - part), name)) return Found::kNo;
    FolderCursor cursor = CursorAt(volume, folder);
    const uint8_t* entry;
    bool matched = false;
    while (!matched && NextEntry(volume, cursor, &entry, where)) {
      matched = std::memcmp(entry, name, sizeof name) == 0 && (entry[11] & kLabel) == 0;
    }
    if (cursor.failed) return Found::kFailed;
    if (!matched) return Found::kNo;
    if (*end == '\0') {
      std::memcpy(found, entry, sizeof found);
      return Found::kYes;
    }
    if ((entry[11] & kFolder) == 0) return Found::kNo;
    folder = FirstCluster(volume, entry);
    part = end + 1;
  }
}

// Collects the chain that starts at `first`: kYes when every cluster is in use and the chain
// ends, kNo when it does not. Its length may pass the entry's size: DOS writes a growing
// file's clusters before its entry, and a cut between the two leaves the entry behind.
Found CollectChain(FatVolume& volume, uint32_t first, Chain* chain) {
  uint32_t cluster = first;
  for (uint32_t n = 1; n <= volume.clusters; ++n) {
    uint32_t next;
    if (!FatEntry(volume, cluster, &next)) return Found::kFailed;
    if (next == 0 || !chain->Add(cluster)) return Found::kNo;
    if (EndsChain(volume, next)) return Found::kYes;
    if (next < 2 || next > volume.clusters + 1) return Found::kNo;
    cluster = next;
  }
  return Found::kNo;  // a chain that loops
}

// Whether some cluster outside the chain leads into it.
Found LedInto(FatVolume& volume, const Chain& chain) {
  for (uint32_t cluster = 2; cluster <= volume.clusters + 1; ++cluster) {
    uint32_t next;
    if (!FatEntry(volume, cluster, &next)) return Found::kFailed;
    if (!chain.Holds(cluster) && chain.Holds(next)) return Found::kYes;
  }
  return Found::kNo;
}

// Whether an entry other than the one at `own` starts in the chain: every folder of the
// drive is walked, depth first, without recursion.
Found NamedElsewhere(FatVolume& volume, const Chain& chain, uint64_t own) {
  FolderCursor stack[kMaxDepth];
  int depth = 0;
  stack[depth++] = CursorAt(volume, 0);
  while (depth > 0) {
    FolderCursor& cursor = stack[depth - 1];
    const uint8_t* entry;
    uint64_t where;
    if (!NextEntry(volume, cursor, &entry, &where)) {
      if (cursor.failed) return Found::kFailed;
      --depth;
      continue;
    }
    uint32_t first = FirstCluster(volume, entry);
    if (where != own && chain.Holds(first)) return Found::kYes;
    bool dots = entry[0] == '.';
    if ((entry[11] & kFolder) != 0 && !dots && first >= 2) {
      if (depth == kMaxDepth) return Found::kFailed;
      stack[depth++] = CursorAt(volume, first);
    }
  }
  return Found::kNo;
}

// The way for a file whose entry (at `own`) starts its chain at `first`.
LeftFileRemoval WayForChain(FatVolume& volume, uint32_t first, uint64_t own) {
  if (first == 0) return LeftFileRemoval::kDelete;  // nothing to free
  Chain chain;
  uint32_t next;
  if (!FatEntry(volume, first, &next)) return LeftFileRemoval::kCannotLook;
  Found shared;
  if (next == 0) {
    // The whole chain is free: DOS's delete frees nothing, unless another entry names it.
    chain.Add(first);
    shared = NamedElsewhere(volume, chain, own);
  } else {
    shared = CollectChain(volume, first, &chain);
    if (shared == Found::kFailed) return LeftFileRemoval::kCannotLook;
    // A chain that is not whole may run into another file's clusters.
    shared = shared == Found::kNo ? Found::kYes : LedInto(volume, chain);
    if (shared == Found::kNo) shared = NamedElsewhere(volume, chain, own);
  }
  if (shared == Found::kFailed) return LeftFileRemoval::kCannotLook;
  return shared == Found::kYes ? LeftFileRemoval::kDropEntry : LeftFileRemoval::kDelete;
}

// DOS's full name for a file (60h): drive, folders and the 8.3 name, in capitals.
bool CanonicalName(const char* name, char (&canonical)[kMaxHostName]) {
  InterruptRegisters registers;
  registers.ax = 0x6000;
  registers.si = Near(name);
  registers.di = Near(canonical);
  return DosCall("canonical-name", registers, kDosPathNotFound) == 0;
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

}  // namespace

LeftFileRemoval DriveScan::RemovalOf(const char* name) {
  static char path[kMaxHostName];
  if (!CanonicalName(name, path)) return LeftFileRemoval::kCannotLook;
  // A name of a network or a host's share ("\\SERVER\...") has no FAT of ours.
  if (path[1] != ':' || path[2] != '\\') return LeftFileRemoval::kDelete;
  uint8_t drive = static_cast<uint8_t>((path[0] | 0x20) - 'a');
  if (!opened_ || volume_.drive != drive) {
    kind_ = OpenVolume(drive, scratch_, size_, &volume_);
    opened_ = true;
  }
  if (kind_ != VolumeKind::kFat) {
    return kind_ == VolumeKind::kNoFat ? LeftFileRemoval::kDelete : LeftFileRemoval::kCannotLook;
  }
  ForgetSectors(volume_);
  // A name that DOS knows and the folders do not is a look that went wrong.
  if (FindEntry(volume_, path, entry_, &entry_at_) != Found::kYes)
    return LeftFileRemoval::kCannotLook;
  return WayForChain(volume_, FirstCluster(volume_, entry_), entry_at_);
}

bool DriveScan::DropEntry() {
  uint32_t sector = static_cast<uint32_t>(entry_at_ >> 8);
  uint8_t* entry = volume_.folder_sector + 32 * (entry_at_ & 0xFF);
  ForgetSectors(volume_);
  HoldOtherTasks(true);
  bool same = ReadFolderSector(volume_, sector) && std::memcmp(entry, entry_, sizeof entry_) == 0;
  if (same) entry[0] = kDeleted;
  bool written = same && WriteFolderSector(volume_, sector);
  HoldOtherTasks(false);
  // A host that answers the write without writing (DOSBox's int 26h) shows the entry still.
  return written && ReadFolderSector(volume_, sector) && entry[0] == kDeleted;
}

}  // namespace host
