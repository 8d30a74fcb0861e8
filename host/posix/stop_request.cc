/*
 * Turns SIGTERM, SIGINT and SIGHUP into a flag for StopRequested and a byte in a pipe, so that a
 * poll on StopWakeHandle wakes too.
 */
#include "host/stop_request.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "host/posix/errors.h"

namespace host {
namespace {

volatile sig_atomic_t stop_requested = 0;
int wake_pipe[2] = {-1, -1};

void OnStop(int) {
  stop_requested = 1;
  (void)!write(wake_pipe[1], "x", 1);
}

}  // namespace

int InstallStopRequest() {
  // The pipe comes before the handlers, which write to it; O_NONBLOCK keeps a full pipe from
  // blocking a handler.
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return MapError(errno, Side::kReading);
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigaction(signal_number, &action, nullptr) != 0) return MapError(errno, Side::kReading);
  }
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

bool StopRequested() { return stop_requested != 0; }

intptr_t StopWakeHandle() { return wake_pipe[0]; }

}  // namespace host
