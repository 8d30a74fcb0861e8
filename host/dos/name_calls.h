#pragma once

#include "host/kept_copy.h"

// DOS's calls on a name: rename, delete and a look, and the wait for the clock's next tick.
namespace host {

/// Renames with int 21h 5600h: 0 or DOS's error; a null `call` is none for the fault hook.
int DosRename(const char* call, const char* from, const char* to);
/// Deletes with int 21h 4100h: 0 or DOS's error; a null `call` is none for the fault hook.
int DosDelete(const char* call, const char* name);
/// Looks at a name's attributes (4300h).
Presence DosPresenceOf(const char* name);
/// Waits for the clock's next tick (55 ms).
void WaitATick();

}  // namespace host
