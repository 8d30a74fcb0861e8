#pragma once

#include <stddef.h>
#include <stdint.h>

namespace host {

/// SettleLeftFiles on POSIX hosts: our temporary files an hour old, and on FAT a kept copy.
int SettleLeftFilesOnPosix(const char* target, uint8_t* scratch, size_t size);

}  // namespace host
