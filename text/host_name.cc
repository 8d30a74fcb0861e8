/*
 * Turns a counted string into the NUL-terminated name passed to host::ResolveName.
 */
#include "text/host_name.h"

#include <cstring>

int ToHostName(const String255& name, char (&host_name)[host::kMaxHostName]) {
  size_t length = static_cast<size_t>(name.Length());
  if (name.Truncated() || std::memchr(name.Bytes(), 0, length) != nullptr) {
    return host::kFileNotFound;
  }
  // Room for the longest name, 255 bytes, and its NUL.
  char given[256];
  std::memcpy(given, name.Bytes(), length);
  given[length] = '\0';
  return host::ResolveName(given, host_name, sizeof host_name);
}
