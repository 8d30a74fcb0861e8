/*
 * Reads a variable with getenv; an unset one leaves the String255 as constructed.
 */
#include <stdlib.h>
#include <string.h>

#include "host/environment.h"

namespace host {

String255 LookUpEnvironment(const char* name) {
  String255 value;
  const char* found = getenv(name);
  if (found != nullptr) value.Assign(found);
  return value;
}

}  // namespace host
