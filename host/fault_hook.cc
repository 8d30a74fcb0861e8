#include "host/fault_hook.h"

// The test builds' own file: the product is built without it, and its calls are compiled out.
#ifndef KVZ_FAULT_INJECTION
#error "the fault hook is for the test builds alone"
#endif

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
  // A variable set to empty text counts as not set.
  return value != nullptr && *value != '\0';
}

}  // namespace

bool FaultHere(const char* call) {
  // Counting comes before the comparison, so the first call is number 1 and KVZ_FAULT_AT=1 fails
  // it.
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

void StopForUnknownPlant(const char* word) {
  std::fprintf(stderr, "KVZ_FAULT_PLANT: no planted fault is called \"%s\"\n", word);
  std::exit(2);
}

}  // namespace host
