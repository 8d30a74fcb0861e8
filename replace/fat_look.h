#pragma once

#include <cstddef>
#include <cstdint>

// A power cut can leave a folder entry that names free clusters, or clusters that another
// entry names too, once the board has written again. DOS's delete frees whatever the entry
// names, so deleting such a file can free another file's clusters. This reads the volume's
// FAT and folders first, and where DOS's delete would do harm, gives up the entry alone. It
// needs of its host only a way to read and write one sector.
namespace replace {

/// A volume's sectors, one at a time.
struct SectorDevice {
  /// Reads (or, with `write`, writes) sector `sector` of the volume; false when that failed.
  bool (*transfer)(void* context, bool write, uint32_t sector, uint8_t* buffer) = nullptr;
  /// Puts the buffers of the system beneath on the disk and has it forget them, so that what
  /// is read next is the disk's and no stale copy of a sector is ever written back.
  void (*reset)(void* context) = nullptr;
  /// Holds off whatever else may write the volume (a multitasker's other tasks) from the read
  /// of a folder sector to its write, or lets it go on; null where nothing else can.
  void (*hold_others)(void* context, bool hold) = nullptr;
  /// What the calls above are given.
  void* context = nullptr;
};

/// Where a volume's FAT and folders lie, from its boot sector.
struct FatLayout {
  uint16_t sector_size = 0;
  uint8_t sectors_per_cluster = 0;
  uint8_t fat_bits = 0;  // 12, 16 or 32
  uint32_t fat_start = 0;
  uint32_t root_start = 0;  // the fixed root folder of FAT12 and FAT16
  uint32_t root_sectors = 0;
  uint32_t root_cluster = 0;  // FAT32's root folder
  uint32_t data_start = 0;
  uint32_t clusters = 0;  // data clusters: 2 to clusters + 1
};

/// The bytes of scratch a look needs for a volume of `sector_size`: two sectors of the FAT
/// and one of a folder.
constexpr size_t ScratchFor(size_t sector_size) { return 3 * sector_size; }

/// Takes the layout from a boot sector; false when it holds no FAT's, or when its sectors
/// would not fit three times in `room` bytes of scratch.
bool ReadBootSector(const uint8_t* boot, size_t room, FatLayout* layout);

/// How a file that a stopped run left may go.
enum class LeftFileRemoval {
  kDelete,      // DOS's delete frees only clusters the file alone holds, or none at all
  kDropEntry,   // it shares clusters: only its folder entry may go
  kCannotLook,  // a local drive whose FAT or folders could not be read
};

/// The look at one FAT volume, kept from one file to the next.
class FatLook {
 public:
  /// Looks at the volume laid out as `layout` through `device`, with `scratch` of
  /// ScratchFor(layout.sector_size) bytes.
  void Open(const SectorDevice& device, const FatLayout& layout, uint8_t* scratch);
  /// How the file at `path` may go: its folders and 8.3 name from the root, in capitals, split
  /// by backslashes ("B\XFERS.PCB"). The buffers beneath must be on the disk first.
  LeftFileRemoval RemovalOf(const char* path);
  /// Marks the entry that the last RemovalOf found deleted, in place, if it is as it was then:
  /// the FAT is not touched. True when the sector was written and reads back so.
  bool DropEntry();
  /// RemovalOf with the buffers beneath reset before, and the entry of a file that shares
  /// clusters dropped, the buffers reset after: kDropEntry only once the entry is gone.
  LeftFileRemoval LookAndDrop(const char* path);

  // The steps below, for the look's own use.

  /// The FAT's entry for `cluster` (the first FAT's); false when it could not be read.
  bool FatEntry(uint32_t cluster, uint32_t* next);
  /// True for an entry that ends a chain.
  bool EndsChain(uint32_t entry) const;
  /// Reads folder sector `sector` into the folder buffer, unless it is there already.
  bool ReadFolderSector(uint32_t sector);
  /// The sector read last by ReadFolderSector.
  const uint8_t* FolderSector() const { return folder_sector_; }
  /// The volume's layout.
  const FatLayout& Layout() const { return layout_; }

 private:
  bool Transfer(bool write, uint32_t sector, uint8_t* buffer);
  void ForgetSectors();

  SectorDevice device_;
  FatLayout layout_;
  uint8_t* window_ = nullptr;  // two sectors of the FAT
  uint32_t window_sector_ = 0xFFFFFFFFu;
  uint8_t* folder_sector_ = nullptr;
  uint32_t folder_sector_number_ = 0xFFFFFFFFu;
  uint64_t entry_at_ = 0;  // the entry of the last look: its sector << 8, and its index
  uint8_t entry_[32] = {};
};

}  // namespace replace
