/*
 * Builds hard-disk images and reads them back, writing the partition table by hand and leaving the
 * file system to mtools. Both directions address the partition by its byte offset in the image. On
 * the way in the files pass through an upper-cased copy; on the way out the target folder is
 * emptied first.
 */
#include "tests/e2e/fat_disk.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr long kSectors = kDiskCylinders * 16 * 63;
// mtools takes the number after @@ as a byte offset: sector 63 times 512 bytes is 32256.
const char kPartition[] = "@@32256";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Writes the partition table: one active entry of type 06 (FAT16 over 32 MiB).
void WritePartitionTable(const std::string& image) {
  std::string mbr(512, '\0');
  // Head, then sector with cylinder bits 8 and 9 on top, then the low cylinder byte. Sector 63
  // gives 01 01 00; the last one, 131039, is cylinder 129, head 15, sector 63: 0F 3F 81.
  auto chs = [](long lba) {
    long cylinder = lba / (16 * 63), head = lba / 63 % 16, sector = lba % 63 + 1;
    return std::string{static_cast<char>(head), static_cast<char>((cylinder >> 2 & 0xC0) | sector),
                       static_cast<char>(cylinder & 0xFF)};
  };
  auto little = [](unsigned long value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  std::string entry = std::string(1, '\x80') + chs(63) + '\x06' + chs(kSectors - 1) + little(63) +
                      little(kSectors - 63);
  mbr.replace(446, entry.size(), entry);
  mbr[510] = '\x55';
  mbr[511] = '\xAA';
  std::ofstream file(image, std::ios::binary | std::ios::trunc);
  file << mbr;
  // One byte at the end gives the image its full length, 67092480 bytes.
  file.seekp(kSectors * 512 - 1);
  file.put('\0');
}

}  // namespace

void MakeFatDisk(const std::string& folder, const std::string& image, const std::string& stage) {
  // mtools adds a long name for any name that is not upper-case 8.3, which FreeDOS ignores.
  fs::remove_all(stage);
  fs::create_directories(stage);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    fs::path relative = fs::relative(entry.path(), folder);
    fs::path target = stage;
    for (const fs::path& part : relative) target /= UpperCase(part.string());
    if (entry.is_directory()) {
      fs::create_directories(target);
    } else {
      // Two names that differ only in case meet here, and copy_file throws.
      fs::copy_file(entry.path(), target);
      fs::last_write_time(target, fs::last_write_time(entry.path()));
    }
  }
  // Must come before mformat, as it truncates the image.
  WritePartitionTable(image);
  std::string disk = Quoted(image + kPartition);
  Shell("mformat -i " + disk + " -t " + std::to_string(kDiskCylinders) + " -h 16 -s 63 -H 63 ::");
  Shell("cd " + Quoted(stage) + " && mcopy -s -m -i " + disk + " * ::/");
}

void ReadFatDisk(const std::string& image, const std::string& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove_all(entry);
  Shell("mcopy -s -n -m -i " + Quoted(image + kPartition) + " '::/*' " + Quoted(folder));
}

}  // namespace e2e
