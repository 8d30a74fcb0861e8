#pragma once

#include <cstddef>
#include <cstdint>

// What a stopped run or a power cut left beside the list, settled before a run writes, so
// that nothing it deletes can take clusters this run has just been given.
namespace replace {

class DriveLook;

/// Settles what a stopped run left beside `target`: a kept copy of the list goes back where
/// the board looks, or is deleted beside a list; temporary files of ours kLeftTemporaryMinutes
/// old or older are deleted, freeing no cluster that another file holds (on DOS, by a look at
/// the drive's FAT, in `scratch` of `size` bytes); kLeftFileUntrusted where that look cannot
/// be had. Failures to delete are ignored.
int SettleLeftFiles(const char* target, uint8_t* scratch, size_t size);
/// Deletes `name`, which a stopped run left: where the host has a FAT to look at, by `look`,
/// deleted where DOS frees only its own clusters, else its entry alone given up
/// (kLeftFileUntrusted where that cannot be); without a look, its entry first.
int RemoveLeftFile(DriveLook* look, const char* name);

}  // namespace replace
