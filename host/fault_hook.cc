#include "host/fault_hook.h"

#ifdef KVZ_FAULT_INJECTION

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace host {
namespace {

long calls = 0;

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool FaultHere(const char* call) {
  ++calls;
  if (Set("KVZ_FAULT_LOG")) {
    std::fprintf(stderr, "fault-call %ld %s\n", calls, call);
    std::fflush(stderr);
  }
  // KVZ_FAULT_SLOW=NAME: each call of that name waits first, as a slow node's would.
  if (Set("KVZ_FAULT_SLOW") && std::strcmp(std::getenv("KVZ_FAULT_SLOW"), call) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return Set("KVZ_FAULT_AT") && std::atol(std::getenv("KVZ_FAULT_AT")) == calls;
}

int FaultError(int realistic) {
  return Set("KVZ_FAULT_ERRNO") ? std::atoi(std::getenv("KVZ_FAULT_ERRNO")) : realistic;
}

bool Planted(const char* fault) {
  const char* words = std::getenv("KVZ_FAULT_PLANT");
  size_t length = std::strlen(fault);
  for (const char* at = words; at != nullptr && *at != '\0'; at = std::strchr(at, ',')) {
    if (*at == ',') ++at;
    if (std::strncmp(at, fault, length) == 0 && (at[length] == ',' || at[length] == '\0')) {
      return true;
    }
  }
  return false;
}

}  // namespace host

#endif
