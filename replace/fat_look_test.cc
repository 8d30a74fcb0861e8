#include "replace/fat_look.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace replace {
namespace {

constexpr size_t kSector = 512;

// A volume made by mkfs.fat and filled by mtools, one cluster a sector: the board's log, a
// folder with a list in it, a file with a long name, a deleted file and a left temporary file,
// in that order in the root. The look reads it in memory, through a device of the test's.
class FatImage {
 public:
  explicit FatImage(int fat_bits) {
    const std::string image = folder_.path() + "volume.img";
    const std::string kilobytes = fat_bits == 12 ? "1440" : fat_bits == 16 ? "4096" : "40960";
    // Debian keeps mkfs.fat in /usr/sbin, which a user's PATH may lack.
    Run("PATH=\"$PATH:/usr/sbin:/sbin\" mkfs.fat -F " + std::to_string(fat_bits) + " -s 1 -C " +
        image + " " + kilobytes);
    Put(image, "DOWNLOAD.TXT", 1500);  // three clusters
    Run("mmd -i " + image + " ::B");
    Put(image, "B/XFERS.PCB", 700);
    Put(image, "A long file name.txt", 100);
    Put(image, "GONE.TXT", 100);
    Put(image, "KVZ00001.TMP", 900);  // two clusters
    Run("mdel -i " + image + " ::GONE.TXT");
    std::ifstream in(image, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    // Where the FATs and the root are, from the boot sector's fields as mkfs.fat wrote
    // them, read here and not by the code under test.
    EXPECT_EQ(Get(0x0B, 2), kSector);
    fat_bits_ = fat_bits;
    fat_sectors_ = Get(0x16, 2) != 0 ? Get(0x16, 2) : Get(0x24, 4);
    fat_start_ = Get(0x0E, 2);
    uint32_t after_fats = fat_start_ + Get(0x10, 1) * fat_sectors_;
    uint32_t root_sectors = (Get(0x11, 2) * 32 + kSector - 1) / kSector;
    root_start_ = fat_bits == 32 ? after_fats + (Get(0x2C, 4) - 2) * Get(0x0D, 1) : after_fats;
    EXPECT_TRUE(ReadBootSector(bytes_.data(), sizeof scratch_, &layout_));
    EXPECT_EQ(layout_.fat_bits, fat_bits);
    EXPECT_EQ(layout_.fat_start, fat_start_);
    EXPECT_EQ(layout_.data_start, after_fats + root_sectors);
    if (fat_bits == 32) {
      EXPECT_EQ(layout_.root_cluster, Get(0x2C, 4));
    } else {
      EXPECT_EQ(layout_.root_start, root_start_);
    }
  }

  /// The device the look reads the volume through.
  SectorDevice Device() {
    SectorDevice device;
    device.transfer = [](void* context, bool write, uint32_t sector, uint8_t* buffer) {
      return static_cast<FatImage*>(context)->Transfer(write, sector, buffer);
    };
    device.reset = [](void* context) { static_cast<FatImage*>(context)->Reset(); };
    device.hold_others = [](void* context, bool hold) {
      auto& image = *static_cast<FatImage*>(context);
      if (hold && image.while_held) image.while_held(image);
    };
    device.context = this;
    return device;
  }
  /// A look at the volume as it is now.
  FatLook& Look() {
    look_.Open(Device(), layout_, scratch_);
    return look_;
  }

  /// The first cluster of the root's (or B's) entry named `name` ("KVZ00001TMP").
  uint32_t FirstCluster(const char* name) {
    const uint8_t* entry = Entry(name);
    uint32_t high = fat_bits_ == 32 ? Get16(entry + 20) : 0;
    return high << 16 | Get16(entry + 26);
  }
  void SetFirstCluster(const char* name, uint32_t cluster) {
    uint8_t* entry = Entry(name);
    entry[26] = static_cast<uint8_t>(cluster);
    entry[27] = static_cast<uint8_t>(cluster >> 8);
    if (fat_bits_ == 32) {
      entry[20] = static_cast<uint8_t>(cluster >> 16);
      entry[21] = static_cast<uint8_t>(cluster >> 24);
    }
  }
  /// The entry itself, in the image.
  uint8_t* Entry(const char* name) {
    auto at = std::search(bytes_.begin() + root_start_ * kSector, bytes_.end(), name, name + 11);
    EXPECT_NE(at, bytes_.end()) << name;
    return &*at;
  }
  /// Sets `cluster`'s entry in the FAT copy `copy` (0 or 1).
  void SetFat(int copy, uint32_t cluster, uint32_t value) {
    uint8_t* fat = bytes_.data() + (fat_start_ + copy * fat_sectors_) * kSector;
    if (fat_bits_ == 12) {
      uint8_t* at = fat + cluster + cluster / 2;
      uint16_t pair = Get16(at);
      pair = (cluster & 1) != 0 ? static_cast<uint16_t>((pair & 0x000F) | value << 4)
                                : static_cast<uint16_t>((pair & 0xF000) | (value & 0xFFF));
      at[0] = static_cast<uint8_t>(pair);
      at[1] = static_cast<uint8_t>(pair >> 8);
      return;
    }
    int width = fat_bits_ / 8;
    for (int i = 0; i < width; ++i) fat[cluster * width + i] = static_cast<uint8_t>(value >> 8 * i);
  }
  /// Sets `cluster`'s entry in both FAT copies.
  void SetFats(uint32_t cluster, uint32_t value) {
    SetFat(0, cluster, value);
    SetFat(1, cluster, value);
  }
  uint32_t EndOfChain() const {
    return fat_bits_ == 12 ? 0xFFF : fat_bits_ == 16 ? 0xFFFF : 0x0FFFFFFF;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  /// Run when the look holds others off before a drop: another node's step.
  std::function<void(FatImage&)> while_held;
  /// Whether the system beneath keeps a copy of each sector the look reads, as MS-DOS's
  /// buffers keep a folder sector that a call read meanwhile: its raw write purges none of
  /// them, and only a reset makes DOS forget them.
  bool keeps_buffers = false;
  /// DOS's next change to a folder: each sector DOS still holds a copy of goes back to the
  /// disk as that copy.
  void NextChangeByDos() {
    for (const auto& [sector, copy] : buffers_)
      std::memcpy(bytes_.data() + sector * kSector, copy.data(), kSector);
  }

 private:
  static void Run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
  }
  void Put(const std::string& image, const std::string& name, size_t size) {
    const std::string file = folder_.path() + "content";
    std::ofstream(file, std::ios::binary) << std::string(size, 'x');
    Run("mcopy -i " + image + " " + file + " '::" + name + "'");
  }
  static uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
  uint32_t Get(size_t offset, int width) const {
    uint32_t value = 0;
    for (int i = width; i-- > 0;) value = value << 8 | bytes_[offset + i];
    return value;
  }
  bool Transfer(bool write, uint32_t sector, uint8_t* buffer) {
    if ((sector + 1) * kSector > bytes_.size()) return false;
    uint8_t* at = bytes_.data() + sector * kSector;
    if (write) {
      std::memcpy(at, buffer, kSector);
    } else {
      std::memcpy(buffer, at, kSector);
      if (keeps_buffers && !buffers_.count(sector)) buffers_[sector].assign(at, at + kSector);
    }
    return true;
  }
  void Reset() { buffers_.clear(); }

  TempFolder folder_;
  std::vector<uint8_t> bytes_;
  FatLayout layout_;
  uint32_t fat_sectors_ = 0;
  int fat_bits_ = 0;
  uint32_t fat_start_ = 0;   // the first FAT, by the test's own reading of the boot sector
  uint32_t root_start_ = 0;  // the root folder's first sector, the same way
  uint8_t scratch_[ScratchFor(kSector)];
  FatLook look_;
  std::map<uint32_t, std::vector<uint8_t>> buffers_;
};

const char kLeft[] = "KVZ00001TMP";
const char kLog[] = "DOWNLOADTXT";
const char kList[] = "XFERS   PCB";

// The states a power cut and the board's next writes leave, and how the left file may go.
TEST(FatLook, EachLeftFileGoesOnlyAsFarAsItsClustersAreItsOwn) {
  struct Case {
    const char* what;
    void (*cut)(FatImage& image);
    const char* path;
    LeftFileRemoval removal;
  } cases[] = {
      {"alone in its clusters, past long-name and deleted entries", [](FatImage&) {},
       "KVZ00001.TMP", LeftFileRemoval::kDelete},
      {"in a folder", [](FatImage&) {}, "B\\XFERS.PCB", LeftFileRemoval::kDelete},
      {"a left copy cross-linked with the log",
       [](FatImage& image) { image.SetFirstCluster(kLeft, image.FirstCluster(kLog)); },
       "KVZ00001.TMP", LeftFileRemoval::kDropEntry},
      {"a chain that is all free",
       [](FatImage& image) {
         uint32_t first = image.FirstCluster(kLeft);
         image.SetFats(first, 0);
         image.SetFats(first + 1, 0);
       },
       "KVZ00001.TMP", LeftFileRemoval::kDelete},
      {"a free chain that an entry in a folder names too",
       [](FatImage& image) {
         uint32_t first = image.FirstCluster(kLeft);
         image.SetFats(first, 0);
         image.SetFats(first + 1, 0);
         image.SetFirstCluster(kList, first);
       },
       "KVZ00001.TMP", LeftFileRemoval::kDropEntry},
      {"an entry whose chain leads into the log's",
       [](FatImage& image) {
         image.SetFats(image.FirstCluster(kLeft) + 1, image.FirstCluster(kLog));
       },
       "KVZ00001.TMP", LeftFileRemoval::kDropEntry},
      {"the log's chain leading into the left file's",
       [](FatImage& image) {
         image.SetFats(image.FirstCluster(kLog) + 2, image.FirstCluster(kLeft) + 1);
       },
       "KVZ00001.TMP", LeftFileRemoval::kDropEntry},
      {"a chain ended by the least mark of an end",
       [](FatImage& image) {
         image.SetFats(image.FirstCluster(kLeft) + 1, image.EndOfChain() & ~7u);
       },
       "KVZ00001.TMP", LeftFileRemoval::kDelete},
      {"a chain whose end was never written",
       [](FatImage& image) { image.SetFats(image.FirstCluster(kLeft) + 1, 0); }, "KVZ00001.TMP",
       LeftFileRemoval::kDropEntry},
      {"a second FAT copy that differs: the first is DOS's",
       [](FatImage& image) {
         image.SetFat(1, image.FirstCluster(kLeft) + 1, image.FirstCluster(kLog));
       },
       "KVZ00001.TMP", LeftFileRemoval::kDelete},
      {"a first FAT copy that differs from the second",
       [](FatImage& image) {
         image.SetFat(0, image.FirstCluster(kLeft) + 1, image.FirstCluster(kLog));
       },
       "KVZ00001.TMP", LeftFileRemoval::kDropEntry},
      {"a name no folder holds", [](FatImage&) {}, "NONE.TMP", LeftFileRemoval::kCannotLook},
      {"a name whose folder is a file", [](FatImage&) {}, "DOWNLOAD.TXT\\X",
       LeftFileRemoval::kCannotLook},
  };
  for (int bits : {12, 16, 32}) {
    for (const Case& c : cases) {
      FatImage image(bits);
      c.cut(image);
      EXPECT_EQ(image.Look().RemovalOf(c.path), c.removal) << "FAT" << bits << ": " << c.what;
    }
  }
}

// Only the entry goes: the FAT, and so the log's clusters, stay as they are.
TEST(FatLook, ADropMarksTheEntryDeletedAndLeavesTheFat) {
  for (int bits : {12, 16, 32}) {
    FatImage image(bits);
    image.SetFirstCluster(kLeft, image.FirstCluster(kLog));
    std::vector<uint8_t> before = image.Bytes();
    size_t entry = static_cast<size_t>(image.Entry(kLeft) - image.Bytes().data());
    ASSERT_EQ(image.Look().LookAndDrop("KVZ00001.TMP"), LeftFileRemoval::kDropEntry) << bits;
    // The entry's first byte is the deleted mark; nothing else on the volume changed.
    before[entry] = 0xE5;
    EXPECT_EQ(image.Bytes(), before) << "FAT" << bits;
  }
}

// MS-DOS 4.00's raw write purges none of its buffers: without the reset after the drop, DOS's
// next change to the folder would write its stale copy back, and the entry with it.
TEST(FatLook, ADroppedEntryStaysGoneWhereDosKeepsItsBuffers) {
  for (int bits : {12, 16, 32}) {
    FatImage image(bits);
    image.SetFirstCluster(kLeft, image.FirstCluster(kLog));
    image.keeps_buffers = true;
    ASSERT_EQ(image.Look().LookAndDrop("KVZ00001.TMP"), LeftFileRemoval::kDropEntry) << bits;
    image.NextChangeByDos();
    uint8_t deleted[11];
    std::memcpy(deleted, kLeft, sizeof deleted);
    deleted[0] = 0xE5;
    EXPECT_EQ(std::search(image.Bytes().begin(), image.Bytes().end(), kLeft, kLeft + 11),
              image.Bytes().end())
        << "FAT" << bits << ": the entry came back";
    EXPECT_NE(std::search(image.Bytes().begin(), image.Bytes().end(), deleted, deleted + 11),
              image.Bytes().end());
  }
}

// Another node's DOS may change the entry between the look and the drop (it deleted the file
// and made one anew there, or wrote to it): the drop then leaves the entry as that node did.
TEST(FatLook, AnEntryAnotherNodeChangedMeanwhileIsNotDropped) {
  for (int bits : {12, 16, 32}) {
    FatImage image(bits);
    image.SetFirstCluster(kLeft, image.FirstCluster(kLog));
    std::vector<uint8_t> changed;
    image.while_held = [&changed](FatImage& image) {
      image.Entry(kLeft)[28] ^= 0x01;  // its size
      changed = image.Bytes();
    };
    EXPECT_EQ(image.Look().LookAndDrop("KVZ00001.TMP"), LeftFileRemoval::kCannotLook) << bits;
    EXPECT_EQ(image.Bytes(), changed) << "FAT" << bits << ": the other node's entry was lost";
  }
}

}  // namespace
}  // namespace replace
