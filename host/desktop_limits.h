#pragma once

#include <cstddef>

// The sizes that POSIX hosts and Windows share, for their host/platform.h: long names and
// large blocks, with memory to spare.
namespace host {

/// The longest host name.
constexpr size_t kMaxHostName = 4096;
/// The read block.
constexpr size_t kReadBlockSize = 256 * 1024;
/// The write block.
constexpr size_t kWriteBlockSize = 256 * 1024;
/// A page: the kernel copies into it fastest.
constexpr size_t kBlockAlignment = 4096;

}  // namespace host
