#pragma once

#include <string>

// The hard-disk images the DOS machines boot or mount, made by the one writer of them
// (tests/machines/fat_disk.py): one FAT16 partition from sector 63.
namespace e2e {

/// Makes `image` hold the files of `folder`, their names in upper case as DOS writes them.
void MakeFatDisk(const std::string& folder, const std::string& image);
/// Replaces what `folder` holds with the files of `image`.
void ReadFatDisk(const std::string& image, const std::string& folder);
/// The image's cylinders, of 16 heads and 63 sectors.
long FatDiskCylinders(const std::string& image);

}  // namespace e2e
