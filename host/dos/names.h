#pragma once

#include "host/file_system.h"

// DOS's calls on names: rename, delete and a look, the files beside the list with their
// ages, the clock, and the wait for the clock's next tick.
namespace host {

/// Renames with int 21h 5600h: 0 or DOS's error; a null `call` is none for the fault hook.
int DosRename(const char* call, const char* from, const char* to);
/// Deletes with int 21h 4100h: 0 or DOS's error; a null `call` is none for the fault hook.
int DosDelete(const char* call, const char* name);
/// Looks at a name's attributes (4300h).
Presence DosPresenceOf(const char* name);
/// Renames to a free name (DOS never renames over a file), named for the fault hook by its
/// step.
int RenameToFreeName(const char* from, const char* to, RenameStep step);
/// Deletes our own kept copy.
int RemoveOwnFile(const char* name);
/// Deletes a file a stopped run left.
int RemoveLeftFile(const char* name);
/// Calls `visit` with each file that `pattern` finds (4Eh, 4Fh), and its age in minutes by
/// the host table's clock.
void EachFileLike(const char* pattern, void* context,
                  void (*visit)(void* context, const char* name, long minutes_old));
/// Minutes since 1980 by DOS's clock.
long DosMinutesNow();
/// Waits for the clock's next tick (55 ms).
void WaitATick();
/// Holds Ctrl-C off while the list is between its names.
void EnterReplace(const char* file);
/// Acts on a Ctrl-C held meanwhile.
void LeaveReplace();

}  // namespace host
