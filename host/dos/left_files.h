#pragma once

#include <cstddef>
#include <cstdint>

// What a stopped run left beside the list on a DOS drive, settled before a run writes.
namespace host {

/// SettleLeftFiles on DOS: the look at the drive's FAT decides what may be deleted.
int DosSettleLeftFiles(const char* target, uint8_t* scratch, size_t size);

}  // namespace host
