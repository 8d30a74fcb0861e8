#pragma once

#include "text/bounded_string.h"

namespace host {

/// The value of an environment variable, empty when it is absent; too long a value is
/// marked truncated so that it is never used as a file name.
String255 LookUpEnvironment(const char* name);

}  // namespace host
