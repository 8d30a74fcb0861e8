#include "replace/fat_look.h"

#include <cstring>

namespace replace {
namespace {

constexpr int kMaxRuns = 16;         // a list's chain in up to 16 stretches of clusters
constexpr int kMaxDepth = 40;        // folders below the root: DOS's 64-byte paths hold fewer
constexpr uint8_t kLongName = 0x0F;  // the attributes of a long-name entry
constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kLabel = 0x08;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint32_t kNoSector = 0xFFFFFFFFu;

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) { return Get16(at) | static_cast<uint32_t>(Get16(at + 2)) << 16; }

bool PowerOfTwo(uint32_t x) { return x != 0 && (x & (x - 1)) == 0; }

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

FolderCursor CursorAt(const FatLayout& layout, uint32_t cluster) {
  FolderCursor cursor;
  cursor.cluster = cluster == 0 ? layout.root_cluster : cluster;
  return cursor;
}

uint32_t SectorOf(const FatLayout& layout, const FolderCursor& cursor) {
  if (cursor.cluster == 0) return layout.root_start + cursor.sector;
  return layout.data_start + (cursor.cluster - 2) * layout.sectors_per_cluster + cursor.sector;
}

// The next entry in use (or deleted), with where it lies; false at the folder's end or when a
// read failed (cursor.failed).
bool NextEntry(FatLook& look, FolderCursor& cursor, const uint8_t** entry, uint64_t* where) {
  const FatLayout& layout = look.Layout();
  const uint32_t per_sector = layout.sector_size / 32u;
  for (;;) {
    if (cursor.entry == per_sector) {
      cursor.entry = 0;
      ++cursor.sector;
    }
    bool in_root = cursor.cluster == 0;
    if (in_root && cursor.sector == layout.root_sectors) return false;
    if (!in_root && cursor.sector == layout.sectors_per_cluster) {
      uint32_t next;
      if (!look.FatEntry(cursor.cluster, &next)) return !(cursor.failed = true);
      if (look.EndsChain(next)) return false;
      if (next < 2 || ++cursor.steps > layout.clusters) return !(cursor.failed = true);
      cursor.cluster = next;
      cursor.sector = 0;
    }
    uint32_t sector = SectorOf(layout, cursor);
    // Read again each time: a folder below this one may have used the buffer meanwhile.
    if (!look.ReadFolderSector(sector)) return !(cursor.failed = true);
    const uint8_t* at = look.FolderSector() + 32 * cursor.entry;
    *where = uint64_t{sector} << 8 | cursor.entry++;  // a sector holds at most 128
    if (at[0] == 0) return false;                     // no entry after this one was ever used
    if (at[0] == kDeleted || at[11] == kLongName) continue;
    *entry = at;
    return true;
  }
}

uint32_t FirstCluster(const FatLayout& layout, const uint8_t* entry) {
  uint32_t low = static_cast<uint32_t>(entry[26] | entry[27] << 8);
  uint32_t high = layout.fat_bits == 32 ? static_cast<uint32_t>(entry[20] | entry[21] << 8) : 0;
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

// Finds the entry for `path` ("B\XFERS.PCB"): kNo when a folder holds no such name.
Found FindEntry(FatLook& look, const char* path, uint8_t (&found)[32], uint64_t* where) {
  uint32_t folder = 0;
  const char* part = path;
  for (;;) {
    const char* end = part;
    while (*end != '\0' && *end != '\\') ++end;
    uint8_t name[11];
    if (!EntryName(part, static_cast<size_t>(end - part), name)) return Found::kNo;
    FolderCursor cursor = CursorAt(look.Layout(), folder);
    const uint8_t* entry;
    bool matched = false;
    while (!matched && NextEntry(look, cursor, &entry, where)) {
      matched = std::memcmp(entry, name, sizeof name) == 0 && (entry[11] & kLabel) == 0;
    }
    if (cursor.failed) return Found::kFailed;
    if (!matched) return Found::kNo;
    if (*end == '\0') {
      std::memcpy(found, entry, sizeof found);
      return Found::kYes;
    }
    if ((entry[11] & kFolder) == 0) return Found::kNo;
    folder = FirstCluster(look.Layout(), entry);
    part = end + 1;
  }
}

// Collects the chain that starts at `first`: kYes when every cluster is in use and the chain
// ends, kNo when it does not. Its length may pass the entry's size: DOS writes a growing
// file's clusters before its entry, and a cut between the two leaves the entry behind.
Found CollectChain(FatLook& look, uint32_t first, Chain* chain) {
  const uint32_t clusters = look.Layout().clusters;
  uint32_t cluster = first;
  for (uint32_t n = 1; n <= clusters; ++n) {
    uint32_t next;
    if (!look.FatEntry(cluster, &next)) return Found::kFailed;
    if (next == 0 || !chain->Add(cluster)) return Found::kNo;
    if (look.EndsChain(next)) return Found::kYes;
    if (next < 2 || next > clusters + 1) return Found::kNo;
    cluster = next;
  }
  return Found::kNo;  // a chain that loops
}

// Whether some cluster outside the chain leads into it.
Found LedInto(FatLook& look, const Chain& chain) {
  for (uint32_t cluster = 2; cluster <= look.Layout().clusters + 1; ++cluster) {
    uint32_t next;
    if (!look.FatEntry(cluster, &next)) return Found::kFailed;
    if (!chain.Holds(cluster) && chain.Holds(next)) return Found::kYes;
  }
  return Found::kNo;
}

// Whether an entry other than the one at `own` starts in the chain: every folder of the
// volume is walked, depth first, without recursion.
Found NamedElsewhere(FatLook& look, const Chain& chain, uint64_t own) {
  FolderCursor stack[kMaxDepth];
  int depth = 0;
  stack[depth++] = CursorAt(look.Layout(), 0);
  while (depth > 0) {
    FolderCursor& cursor = stack[depth - 1];
    const uint8_t* entry;
    uint64_t where;
    if (!NextEntry(look, cursor, &entry, &where)) {
      if (cursor.failed) return Found::kFailed;
      --depth;
      continue;
    }
    uint32_t first = FirstCluster(look.Layout(), entry);
    if (where != own && chain.Holds(first)) return Found::kYes;
    bool dots = entry[0] == '.';
    if ((entry[11] & kFolder) != 0 && !dots && first >= 2) {
      if (depth == kMaxDepth) return Found::kFailed;
      stack[depth++] = CursorAt(look.Layout(), first);
    }
  }
  return Found::kNo;
}

// The way for a file whose entry (at `own`) starts its chain at `first`.
LeftFileRemoval WayForChain(FatLook& look, uint32_t first, uint64_t own) {
  if (first == 0) return LeftFileRemoval::kDelete;  // nothing to free
  Chain chain;
  uint32_t next;
  if (!look.FatEntry(first, &next)) return LeftFileRemoval::kCannotLook;
  Found shared;
  if (next == 0) {
    // The whole chain is free: DOS's delete frees nothing, unless another entry names it.
    chain.Add(first);
    shared = NamedElsewhere(look, chain, own);
  } else {
    shared = CollectChain(look, first, &chain);
    if (shared == Found::kFailed) return LeftFileRemoval::kCannotLook;
    // A chain that is not whole may run into another file's clusters.
    shared = shared == Found::kNo ? Found::kYes : LedInto(look, chain);
    if (shared == Found::kNo) shared = NamedElsewhere(look, chain, own);
  }
  if (shared == Found::kFailed) return LeftFileRemoval::kCannotLook;
  return shared == Found::kYes ? LeftFileRemoval::kDropEntry : LeftFileRemoval::kDelete;
}

}  // namespace

bool ReadBootSector(const uint8_t* boot, size_t room, FatLayout* layout) {
  uint16_t sector_size = Get16(boot + 0x0B);
  uint8_t per_cluster = boot[0x0D];
  uint16_t reserved = Get16(boot + 0x0E);
  uint8_t fats = boot[0x10];
  uint16_t root_entries = Get16(boot + 0x11);
  uint32_t total = Get16(boot + 0x13) != 0 ? Get16(boot + 0x13) : Get32(boot + 0x20);
  uint32_t fat_size = Get16(boot + 0x16) != 0 ? Get16(boot + 0x16) : Get32(boot + 0x24);
  if (boot[510] != 0x55 || boot[511] != 0xAA || sector_size < 512 || !PowerOfTwo(sector_size) ||
      ScratchFor(sector_size) > room || !PowerOfTwo(per_cluster) || reserved == 0 || fats == 0 ||
      fats > 2 || fat_size == 0 || total == 0) {
    return false;
  }
  layout->sector_size = sector_size;
  layout->sectors_per_cluster = per_cluster;
  layout->fat_start = reserved;
  layout->root_start = reserved + fats * fat_size;
  layout->root_sectors = (root_entries * 32u + sector_size - 1) / sector_size;
  layout->data_start = layout->root_start + layout->root_sectors;
  if (total <= layout->data_start) return false;
  layout->clusters = (total - layout->data_start) / per_cluster;
  layout->fat_bits = layout->clusters < 4085 ? 12 : layout->clusters < 65525 ? 16 : 32;
  layout->root_cluster = layout->fat_bits == 32 ? Get32(boot + 0x2C) : 0;
  // The FAT must hold an entry for every cluster.
  return static_cast<uint64_t>(fat_size) * sector_size * 8 >=
         static_cast<uint64_t>(layout->clusters + 2) * layout->fat_bits;
}

void FatLook::Open(const SectorDevice& device, const FatLayout& layout, uint8_t* scratch) {
  device_ = device;
  layout_ = layout;
  window_ = scratch;
  folder_sector_ = scratch + 2 * layout.sector_size;
  ForgetSectors();
}

bool FatLook::Transfer(bool write, uint32_t sector, uint8_t* buffer) {
  return device_.transfer(device_.context, write, sector, buffer);
}

void FatLook::ForgetSectors() {
  window_sector_ = kNoSector;
  folder_sector_number_ = kNoSector;
}

bool FatLook::FatEntry(uint32_t cluster, uint32_t* next) {
  if (cluster < 2 || cluster > layout_.clusters + 1) return false;
  uint32_t offset = layout_.fat_bits == 12   ? cluster + cluster / 2
                    : layout_.fat_bits == 16 ? cluster * 2
                                             : cluster * 4;
  uint32_t sector = layout_.fat_start + offset / layout_.sector_size;
  offset %= layout_.sector_size;
  if (sector != window_sector_) {
    // Two sectors, so that a FAT12 entry across their border is whole.
    window_sector_ = kNoSector;
    if (!Transfer(false, sector, window_) ||
        !Transfer(false, sector + 1, window_ + layout_.sector_size)) {
      return false;
    }
    window_sector_ = sector;
  }
  const uint8_t* at = window_ + offset;
  if (layout_.fat_bits == 12) {
    uint16_t pair = Get16(at);
    *next = (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
  } else {
    *next = layout_.fat_bits == 16 ? Get16(at) : Get32(at) & 0x0FFFFFFF;
  }
  return true;
}

bool FatLook::EndsChain(uint32_t entry) const {
  uint32_t end = layout_.fat_bits == 12 ? 0xFF8 : layout_.fat_bits == 16 ? 0xFFF8 : 0x0FFFFFF8;
  return entry >= end;
}

bool FatLook::ReadFolderSector(uint32_t sector) {
  if (sector == folder_sector_number_) return true;
  folder_sector_number_ = kNoSector;
  if (!Transfer(false, sector, folder_sector_)) return false;
  folder_sector_number_ = sector;
  return true;
}

LeftFileRemoval FatLook::RemovalOf(const char* path) {
  ForgetSectors();
  // A name that DOS knows and the folders do not is a look that went wrong.
  if (FindEntry(*this, path, entry_, &entry_at_) != Found::kYes)
    return LeftFileRemoval::kCannotLook;
  return WayForChain(*this, FirstCluster(layout_, entry_), entry_at_);
}

bool FatLook::DropEntry() {
  uint32_t sector = static_cast<uint32_t>(entry_at_ >> 8);
  uint8_t* entry = folder_sector_ + 32 * (entry_at_ & 0xFF);
  ForgetSectors();
  if (device_.hold_others != nullptr) device_.hold_others(device_.context, true);
  // Another node may have changed the entry since the look: then it is no longer ours to drop.
  bool same = ReadFolderSector(sector) && std::memcmp(entry, entry_, sizeof entry_) == 0;
  if (same) entry[0] = kDeleted;
  folder_sector_number_ = kNoSector;
  bool written = same && Transfer(true, sector, folder_sector_);
  if (device_.hold_others != nullptr) device_.hold_others(device_.context, false);
  // A host that answers the write without writing (DOSBox's int 26h) shows the entry still.
  return written && ReadFolderSector(sector) && entry[0] == kDeleted;
}

// MS-DOS's raw write purges none of its buffers: a copy of the folder sector that any call
// read between the look and the drop would stay, and DOS's next change to the folder would
// write it back with the entry in it. The reset after the drop has DOS forget it.
LeftFileRemoval FatLook::LookAndDrop(const char* path) {
  device_.reset(device_.context);
  LeftFileRemoval removal = RemovalOf(path);
  if (removal != LeftFileRemoval::kDropEntry) return removal;
  bool dropped = DropEntry();
  device_.reset(device_.context);
  return dropped ? removal : LeftFileRemoval::kCannotLook;
}

}  // namespace replace
