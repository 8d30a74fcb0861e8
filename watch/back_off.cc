#include "watch/back_off.h"

namespace {

// After that many tries the watcher gives up and exits, so that the service manager
// restarts it and shows the failure.
constexpr int kTries = 6;

}  // namespace

bool BackOff::Failed() {
  ++failures_;
  retry_at_ = Clock::now() + delay();
  return failures_ <= kTries;
}
