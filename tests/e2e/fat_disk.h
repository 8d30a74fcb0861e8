#pragma once

#include <string>

// The hard-disk images the DOS machines boot or mount: one FAT16 partition from sector 63, as
// FreeDOS needs a partition table to see a disk and DOSBox's imgmount reads one.
namespace e2e {

/// The images' cylinders, of 16 heads and 63 sectors: 64 MiB.
constexpr long kDiskCylinders = 130;

/// Makes `image` hold the files of `folder`, their names in upper case as DOS writes them;
/// `stage` is a scratch folder.
void MakeFatDisk(const std::string& folder, const std::string& image, const std::string& stage);
/// Replaces what `folder` holds with the files of `image`.
void ReadFatDisk(const std::string& image, const std::string& folder);

}  // namespace e2e
