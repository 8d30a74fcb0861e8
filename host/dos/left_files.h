#pragma once

#include <cstddef>
#include <cstdint>

// What a stopped run left beside the list on a DOS drive, settled before a run writes.
namespace host {

/// SettleLeftFiles on DOS: the look at the drive's FAT decides how each left file goes.
int DosSettleLeftFiles(const char* target, uint8_t* scratch, size_t size);
/// Minutes since 1980 by DOS's clock.
long DosMinutesNow();
/// The kept-copy calls' remove_left on DOS, while the settle runs: deleted where DOS frees only
/// its own clusters, else its entry alone given up; kLeftFileUntrusted where that cannot be.
int DosRemoveLeftFile(const char* name);

}  // namespace host
