#pragma once

#include "host/kept_copy.h"

// DOS's calls for the kept-copy replace: every DOS replace goes that way, since DOS's
// rename cannot put one file over another.
namespace host {

/// The calls, with the wait that lets another node finish its renames.
KeptCopyCalls DosKeptCopyCalls();
/// The replace as a step: Ctrl-C held while the list is between its names.
int DosRenameOver(const char* from, const char* to);

}  // namespace host
