#pragma once

#include "host/desktop_limits.h"

// What sets Windows apart, as constants the core sizes itself by. host/file_system.h and
// host/change_notice.h take them from here; each host has its own file of this name.
namespace host {

/// The drive letters are the host's own drives.
constexpr bool kDrivesNamedByEnvironment = false;
/// The temporary names take the process's number.
constexpr bool kShortTemporaryNames = false;
/// What may end a folder in a name.
constexpr char kNameSeparators[] = "\\/:";
/// Change notices are not kept on network shares, and under Wine an append went unreported
/// now and then: the watcher also compares the files' sizes and times from time to time.
constexpr bool kNoticesCanMissChanges = true;

}  // namespace host
