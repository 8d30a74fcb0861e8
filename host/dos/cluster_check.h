#pragma once

#include <cstddef>
#include <cstdint>

// A power cut can leave a directory entry that names free clusters, or clusters that another
// entry names too. DOS's delete frees whatever the entry names, so deleting such a file can
// free another file's clusters. This looks first.
namespace host {

/// True when DOS may delete `name` and free only clusters it alone holds: its chain is
/// allocated and ends, and no other entry or chain on the drive names any of it;
/// also true where the drive has no FAT of its own (a redirector, an emulator's host folder).
/// `scratch` of `size` bytes holds the sectors read.
bool SafeToDelete(const char* name, uint8_t* scratch, size_t size);

}  // namespace host
