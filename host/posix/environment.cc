#include <stdlib.h>

#include "host/environment.h"

namespace host {

const char* LookUpEnvironment(const char* name) { return getenv(name); }

}  // namespace host
