/*
 * Builds the host's call table on first use and keeps it for later calls.
 */
#include "host/host_calls.h"

namespace host {

const HostCalls& Calls() {
  static const HostCalls calls = PlatformCalls();
  return calls;
}

}  // namespace host
