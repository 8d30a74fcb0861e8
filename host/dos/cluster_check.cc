#include "host/dos/cluster_check.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/dos/volume.h"
#include "host/file_system.h"

namespace host {
namespace {

constexpr int kMaxRuns = 16;         // a list's chain in up to 16 stretches of clusters
constexpr int kMaxDepth = 40;        // folders below the root: DOS's 64-byte paths hold fewer
constexpr uint8_t kLongName = 0x0F;  // the attributes of a long-name entry
constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kLabel = 0x08;
constexpr uint8_t kDeleted = 0xE5;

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

FolderCursor CursorAt(const Volume& volume, uint32_t cluster) {
  FolderCursor cursor;
  cursor.cluster = cluster == 0 ? volume.root_cluster : cluster;
  return cursor;
}

uint32_t SectorOf(const Volume& volume, const FolderCursor& cursor) {
  if (cursor.cluster == 0) return volume.root_start + cursor.sector;
  return volume.data_start + (cursor.cluster - 2) * volume.sectors_per_cluster + cursor.sector;
}

// The next entry in use (or deleted), with where it lies; false at the folder's end or when a
// read failed (cursor.failed).
bool NextEntry(Volume& volume, FolderCursor& cursor, const uint8_t** entry, uint64_t* where) {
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
    *where = uint64_t{sector} * per_sector + cursor.entry++;
    if (at[0] == 0) return false;  // no entry after this one was ever used
    if (at[0] == kDeleted || at[11] == kLongName) continue;
    *entry = at;
    return true;
  }
}

uint32_t FirstCluster(const Volume& volume, const uint8_t* entry) {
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

// Finds the entry for the canonical name `path` ("C:\B\XFERS.PCB").
bool FindEntry(Volume& volume, const char* path, uint8_t (&found)[32], uint64_t* where) {
  uint32_t folder = 0;
  const char* part = path + 3;
  for (;;) {
    const char* end = part;
    while (*end != '\0' && *end != '\\') ++end;
    uint8_t name[11];
    if (!EntryName(part, static_cast<size_t>(end - part), name)) return false;
    FolderCursor cursor = CursorAt(volume, folder);
    const uint8_t* entry;
    bool matched = false;
    while (!matched && NextEntry(volume, cursor, &entry, where)) {
      matched = std::memcmp(entry, name, sizeof name) == 0 && (entry[11] & kLabel) == 0;
    }
    if (!matched) return false;
    if (*end == '\0') {
      std::memcpy(found, entry, sizeof found);
      return true;
    }
    if ((entry[11] & kFolder) == 0) return false;
    folder = FirstCluster(volume, entry);
    part = end + 1;
  }
}

// Collects the chain that starts at `first`; false unless every cluster is in use and the
// chain ends. Its length may pass the entry's size: DOS writes a growing file's clusters
// before its entry, and a cut between the two leaves the entry behind.
bool CollectChain(Volume& volume, uint32_t first, Chain* chain) {
  if (first == 0) return true;  // nothing to free
  uint32_t cluster = first;
  for (uint32_t n = 1; n <= volume.clusters; ++n) {
    uint32_t next;
    if (!FatEntry(volume, cluster, &next) || next == 0 || !chain->Add(cluster)) return false;
    if (EndsChain(volume, next)) return true;
    if (next < 2 || next > volume.clusters + 1) return false;
    cluster = next;
  }
  return false;  // a chain that loops
}

// True when some cluster outside the chain leads into it.
bool LedInto(Volume& volume, const Chain& chain, bool* failed) {
  for (uint32_t cluster = 2; cluster <= volume.clusters + 1; ++cluster) {
    uint32_t next;
    if (!FatEntry(volume, cluster, &next)) return *failed = true;
    if (!chain.Holds(cluster) && chain.Holds(next)) return true;
  }
  return false;
}

// True when an entry other than the one at `own` starts in the chain: every folder of the
// drive is walked, depth first, without recursion.
bool NamedElsewhere(Volume& volume, const Chain& chain, uint64_t own, bool* failed) {
  FolderCursor stack[kMaxDepth];
  int depth = 0;
  stack[depth++] = CursorAt(volume, 0);
  while (depth > 0) {
    FolderCursor& cursor = stack[depth - 1];
    const uint8_t* entry;
    uint64_t where;
    if (!NextEntry(volume, cursor, &entry, &where)) {
      if (cursor.failed) return *failed = true;
      --depth;
      continue;
    }
    uint32_t first = FirstCluster(volume, entry);
    if (where != own && chain.Holds(first)) return true;
    bool dots = entry[0] == '.';
    if ((entry[11] & kFolder) != 0 && !dots && first >= 2) {
      if (depth == kMaxDepth) return *failed = true;
      stack[depth++] = CursorAt(volume, first);
    }
  }
  return false;
}

// DOS's full name for a file (60h): drive, folders and the 8.3 name, in capitals.
bool CanonicalName(const char* name, char (&canonical)[kMaxHostName]) {
  InterruptRegisters registers;
  registers.ax = 0x6000;
  registers.si = Near(name);
  registers.di = Near(canonical);
  return DosCall(nullptr, registers) == 0;
}

}  // namespace

bool SafeToDelete(const char* name, DriveLook& look) {
  static char path[kMaxHostName];
  if (!CanonicalName(name, path)) return false;
  // A name of a network or a host's share ("\\SERVER\...") has no FAT of ours.
  if (path[1] != ':' || path[2] != '\\') return true;
  uint8_t drive = static_cast<uint8_t>((path[0] | 0x20) - 'a');
  if (!look.opened || look.volume.drive != drive) {
    look.kind = OpenVolume(drive, look.scratch, look.size, &look.volume);
    look.opened = true;
  }
  if (look.kind != VolumeKind::kFat) return look.kind == VolumeKind::kNoFat;
  Volume& volume = look.volume;
  ForgetSectors(volume);
  uint8_t entry[32];
  uint64_t where;
  if (!FindEntry(volume, path, entry, &where)) return false;
  Chain chain;
  if (!CollectChain(volume, FirstCluster(volume, entry), &chain)) return false;
  if (chain.runs == 0) return true;
  bool failed = false;
  if (LedInto(volume, chain, &failed) || failed) return false;
  return !NamedElsewhere(volume, chain, where, &failed) && !failed;
}

}  // namespace host
