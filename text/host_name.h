#pragma once

#include "host/file_system.h"
#include "text/bounded_string.h"

/// The host's name for a file name as the program has it: kFileNotFound for a name that
/// was truncated or holds a NUL byte, since it would open some other file.
int ToHostName(const String255& name, char (&host_name)[host::kMaxHostName]);
