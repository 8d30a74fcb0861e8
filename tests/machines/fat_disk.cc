/*
 * Hands the making and reading of disk images to a Python script through the shell, and works out
 * a disk's cylinders from its file size.
 */
#include "tests/machines/fat_disk.h"

#include <filesystem>

#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

const char kWriter[] = "python3 " KVZ_SOURCE_DIR "/tests/machines/fat_disk.py ";

}  // namespace

void MakeFatDisk(const std::string& folder, const std::string& image) {
  Shell(kWriter + std::string("make ") + Quoted(folder) + " " + Quoted(image));
}

void ReadFatDisk(const std::string& image, const std::string& folder) {
  Shell(kWriter + std::string("read ") + Quoted(image) + " " + Quoted(folder));
}

long FatDiskCylinders(const std::string& image) {
  // A cylinder is 516096 bytes; the division drops a part of one left over.
  return static_cast<long>(std::filesystem::file_size(image) / (512 * 16 * 63));
}

}  // namespace e2e
