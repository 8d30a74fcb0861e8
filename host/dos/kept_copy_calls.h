#pragma once

#include "host/kept_copy.h"

// DOS's calls for the kept-copy replace: every DOS replace goes that way, since DOS's
// rename cannot put one file over another.
namespace host {

/// The calls, with the wait that lets another node finish its renames.
KeptCopyCalls DosKeptCopyCalls();
/// The replace as a step: Ctrl-C held while the list is between its names.
int DosRenameOver(const char* from, const char* to);
/// Renames with int 21h 5600h; a null `call` is none for the fault hook.
int DosRename(const char* call, const char* from, const char* to);
/// Deletes with int 21h 4100h; a null `call` is none for the fault hook.
int DosDelete(const char* call, const char* name);
/// Looks at a name's attributes (4300h).
Look DosLook(const char* name);
/// Waits for the clock's next tick (55 ms).
void WaitATick();

}  // namespace host
