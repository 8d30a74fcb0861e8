/*
 * Both lookups return getenv's own pointer, which is null for an unset name.
 */
#include "host/environment.h"

#include <stdlib.h>

namespace host {

const char* LookUpEnvironment(const char* name) { return getenv(name); }

const char* LookUpEnvironmentText(const char* name) { return getenv(name); }

}  // namespace host
