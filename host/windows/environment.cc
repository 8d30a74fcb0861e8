#include "host/environment.h"

#include <windows.h>

namespace host {

const char* LookUpEnvironment(const char* name) {
  // Windows matches the name without regard to case; 32767 characters is its longest value.
  static char value[32768];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? value : nullptr;
}

}  // namespace host
