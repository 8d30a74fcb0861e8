#include "host/environment.h"

#include <windows.h>

namespace host {

const char* LookUpEnvironment(const char* name) {
  // Windows matches the name without regard to case; 32767 characters is its longest value.
  static char value[32768];
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? value : nullptr;
}

const char* LookUpEnvironmentText(const char* name) {
  wchar_t wide_name[256];
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide_name, 256) == 0) return nullptr;
  static wchar_t wide[32768];
  DWORD length = GetEnvironmentVariableW(wide_name, wide, 32768);
  if (length == 0 || length >= 32768) return nullptr;
  // Each UTF-16 unit becomes at most 3 bytes of UTF-8.
  static char value[3 * 32768 + 1];
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), value,
                                  sizeof value - 1, nullptr, nullptr);
  if (bytes <= 0) return nullptr;
  value[bytes] = '\0';
  return value;
}

}  // namespace host
