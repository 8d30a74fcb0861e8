#include <windows.h>

#include "host/environment.h"

namespace host {

String255 LookUpEnvironment(const char* name) {
  // Windows matches the name without regard to case.
  static char value[32768];
  String255 result;
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  if (length > 0 && length < sizeof value) {
    result.Assign(reinterpret_cast<const uint8_t*>(value), length);
  }
  return result;
}

}  // namespace host
