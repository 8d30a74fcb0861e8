#pragma once

#include "host/kept_copy.h"

// Linux's FAT and exFAT: their rename over a file can lose both lists, so the list is
// replaced by way of its kept copy there, with each step on the disk before the next.
namespace host {

/// Tells whether `file` would be on FAT or exFAT.
int OnFat(const char* file, bool* fat);
/// The kept-copy calls on Linux's FAT.
KeptCopyCalls FatKeptCopyCalls();
/// The replace on FAT, with signals held and our other runs kept out of the folder.
int ReplaceOnFat(const char* from, const char* to);
/// Settles a kept copy a stopped run left, the same way, on any file system.
int SettleKeptCopy(const char* target);

}  // namespace host
