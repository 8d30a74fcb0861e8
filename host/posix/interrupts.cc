#include "host/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "host/file_system.h"
#include "host/screen.h"

namespace host {
namespace {

void OnInterrupt(int) {
  static const char kCaret[] = "^C\n";
  (void)!write(2, kCaret, sizeof kCaret - 1);
  ScreenCloseFromSignal();
  RemoveTemporaryFile();
  _exit(kInterruptedExitCode);
}

void OnTerminate(int signal_number) {
  ScreenCloseFromSignal();
  RemoveTemporaryFile();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallInterruptHandlers() {
  Handle(SIGINT, OnInterrupt);
  Handle(SIGTERM, OnTerminate);
  Handle(SIGHUP, OnTerminate);
  // A full disk or a file-size limit must come back as an error number, not kill the run.
  Handle(SIGXFSZ, SIG_IGN);
  Handle(SIGPIPE, SIG_IGN);
}

}  // namespace host
