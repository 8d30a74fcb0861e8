/*
 * Lets a stop signal raise a flag and write a byte to a pipe instead of ending the process.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "host/stop_request.h"

namespace host {
namespace {

volatile sig_atomic_t stop_requested = 0;
int wake_pipe[2] = {-1, -1};

void OnStop(int) {
  stop_requested = 1;
  (void)!write(wake_pipe[1], "x", 1);
}

}  // namespace

void InstallStopRequest() {
  // Without a pipe the handler's write to -1 just fails, and a stop shows only in the flag.
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stop_requested != 0; }

intptr_t StopWakeHandle() { return wake_pipe[0]; }

}  // namespace host
