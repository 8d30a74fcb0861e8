#pragma once

#include "text/bounded_string.h"

/// Shows `message` (which ends in CR LF) in light red, then an empty line, and ends the
/// run with exit code 10.
[[noreturn]] void ErrorAbort(const String255& message);
