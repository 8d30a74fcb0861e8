#pragma once

#include "host/desktop_limits.h"

// What sets POSIX hosts apart, as constants the core sizes itself by. host/file_system.h and
// host/change_notice.h take them from here; each host has its own file of this name.
namespace host {

/// A DOS drive letter is a folder that KVZ_DRIVE_X names.
constexpr bool kDrivesNamedByEnvironment = true;
/// The temporary names take the process's number.
constexpr bool kShortTemporaryNames = false;
/// What may end a folder in a name.
constexpr char kNameSeparators[] = "/";
/// inotify reports every change to a local folder.
constexpr bool kNoticesCanMissChanges = false;

}  // namespace host
