#pragma once

#include "host/file_system.h"

// The one temporary file a DOS run may have open: its name, and its handle once created.
namespace host {

/// Tells the registry that `name` was created as `handle`.
void NoteCreated(const char* name, FileHandle handle);
/// Tells the registry that `handle` was closed.
void NoteClosed(FileHandle handle);
/// The `attempt`th draw for a temporary name: the clock's ticks and the timer chip's counter,
/// mixed, so that nodes started at the same moment draw apart.
uint32_t TemporaryDraw(int attempt);

}  // namespace host
