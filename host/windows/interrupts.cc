#include "host/interrupts.h"

#include <windows.h>

#include "host/file_system.h"
#include "host/screen.h"

namespace host {
namespace {

// Runs on a thread of its own that Windows starts for Ctrl-C and Ctrl-Break.
BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    RemoveTemporaryFile();
    return FALSE;
  }
  static const char kCaret[] = "^C\r\n";
  ScreenWrite(reinterpret_cast<const uint8_t*>(kCaret), sizeof kCaret - 1);
  ScreenCloseFromSignal();
  RemoveTemporaryFile();
  ExitProcess(kInterruptedExitCode);
}

}  // namespace

void InstallInterruptHandlers() { SetConsoleCtrlHandler(OnBreak, TRUE); }

}  // namespace host
