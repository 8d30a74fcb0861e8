#pragma once

#include "text/bounded_string.h"

/// Shows `message` (which ends in CR LF) in light red, then an empty line; gives exit code 10,
/// which the run ends with.
int ErrorAbort(const String255& message);
