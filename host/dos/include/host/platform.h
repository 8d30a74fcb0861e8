#pragma once

#include <cstddef>

// What sets DOS apart, as constants the core sizes itself by. host/file_system.h and
// host/change_notice.h take them from here; each host has its own file of this name.
namespace host {

/// DOS names are at most 128 bytes.
constexpr size_t kMaxHostName = 128;
/// All of the program's data shares one 64 KiB segment; DOSBox charges per read call, so the
/// read block is as large as the segment allows.
constexpr size_t kReadBlockSize = 32 * 1024;
/// The write block.
constexpr size_t kWriteBlockSize = 4 * 1024;
/// How the blocks are aligned.
constexpr size_t kBlockAlignment = 16;
/// The drive letters are DOS's own drives.
constexpr bool kDrivesNamedByEnvironment = false;
/// The temporary names are 8.3 names drawn at random: DOS cannot tell processes apart.
constexpr bool kShortTemporaryNames = true;
/// What may end a folder in a name.
constexpr char kNameSeparators[] = "\\/:";
/// DOS has no change notice; the watcher does not run there.
constexpr bool kNoticesCanMissChanges = false;

}  // namespace host
