#pragma once

#include <cstdint>

#include "host/file_system.h"
#include "text/read_block.h"

/// Finds where the last `count` lines of the DOS text in `file` (a regular file of `size`
/// bytes) start, reading through `block`, which then holds the newest lines where it can.
int FindStartOfLastLines(host::FileHandle file, uint64_t size, int count, ReadBlock& block,
                         uint64_t* start);
