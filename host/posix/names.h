#pragma once

#include "host/file_system.h"

// POSIX's calls on names for the replace by way of a kept copy, and the guard around it.
namespace host {

/// Tells whether `file` would be on FAT or exFAT.
int OnFat(const char* file, bool* fat);
/// Renames to a free name, never over a file that is there where the kernel can refuse that.
int RenameToFreeName(const char* from, const char* to, RenameStep step);
/// Forces a file just moved, its own directory entry, and then its folder to the disk.
int PutOnDisk(const char* name);
/// Looks whether `name` is there: a failed look is neither answer.
Presence PresenceOf(const char* name);
/// Deletes a file's entry before its clusters are free.
int RemoveEntryFirst(const char* name);
/// Waits a tick of DOS's clock.
void WaitATick();
/// Holds off every signal, and takes the folder's lock from our other runs.
void EnterReplace(const char* file);
/// Lets them go again.
void LeaveReplace();

}  // namespace host
