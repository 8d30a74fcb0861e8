#pragma once

#include <cstddef>

// What sets POSIX hosts apart, as constants the core sizes itself by. host/file_system.h and
// host/change_watch.h take them from here; each host has its own file of this name.
namespace host {

/// The longest host name.
constexpr size_t kMaxHostName = 4096;
/// The read block.
constexpr size_t kReadBlockSize = 256 * 1024;
/// The write block.
constexpr size_t kWriteBlockSize = 256 * 1024;
/// A page: the kernel copies into it fastest.
constexpr size_t kBlockAlignment = 4096;
/// A DOS drive letter is a folder that KVZ_DRIVE_X names.
constexpr bool kDrivesNamedByEnvironment = true;
/// inotify reports every change to a local folder.
constexpr bool kNoticesCanMissChanges = false;

}  // namespace host
