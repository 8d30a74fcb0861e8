#pragma once

#include <cstdint>
#include <string>

#include "host/file_system.h"

/// Opens the file `name` (a name as the program was given it, DOS names included) to read
/// it, with its size where it is a regular file (else 0); a folder is refused. 0 or the
/// error number; on 0 the caller closes `*handle`.
int OpenNamedFile(const std::string& name, host::FileHandle* handle, uint64_t* size);

/// Reads the whole file `name` (a name as the program was given it) into `bytes` through
/// the host's file calls; 0 or the error number.
int ReadWholeFile(const std::string& name, std::string* bytes);

/// Replaces the file `name` with `bytes` as the list is replaced: written beside it under a
/// name of its own, forced to the disk, moved over it in one step and the folder forced, so
/// that a reader sees the old file or the new one, whole. On failure the old file stays
/// and nothing is left. 0 or the error number.
int ReplaceWholeFile(const std::string& name, const std::string& bytes);
