/*
 * Turns console events into a flag for polling and an event for waiting. The event is
 * manual-reset, so it stays set and wakes later waits too.
 */
#include "host/stop_request.h"

#include <windows.h>

#include "host/windows/errors.h"

namespace host {
namespace {

volatile LONG stop_requested = 0;
HANDLE stop_event = nullptr;

BOOL WINAPI OnControl(DWORD kind) {
  if (kind != CTRL_C_EVENT && kind != CTRL_BREAK_EVENT && kind != CTRL_CLOSE_EVENT &&
      kind != CTRL_SHUTDOWN_EVENT && kind != CTRL_LOGOFF_EVENT) {
    return FALSE;
  }
  // The flag goes first, so that whoever the event wakes already finds it set.
  InterlockedExchange(&stop_requested, 1);
  SetEvent(stop_event);
  return TRUE;
}

}  // namespace

int InstallStopRequest() {
  stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (stop_event == nullptr || !SetConsoleCtrlHandler(OnControl, TRUE))
    return MapError(GetLastError(), Side::kReading);
  return 0;
}

bool StopRequested() { return InterlockedCompareExchange(&stop_requested, 0, 0) != 0; }

intptr_t StopWakeHandle() { return reinterpret_cast<intptr_t>(stop_event); }

}  // namespace host
