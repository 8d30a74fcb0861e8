#pragma once

#include "host/file_system.h"

// The one temporary file a DOS run may have open: its name, and its handle once created.
namespace host {

/// Tells the registry that `name` was created as `handle`.
void NoteCreated(const char* name, FileHandle handle);
/// Tells the registry that `handle` was closed.
void NoteClosed(FileHandle handle);

}  // namespace host
