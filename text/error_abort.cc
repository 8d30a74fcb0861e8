/*
 * Prints between two colour changes, so later text is normal again.
 */
#include "text/error_abort.h"

#include "text/console.h"
#include "text/exit_status.h"

int ErrorAbort(const String255& message) {
  SetForeground(kColourError);
  Write(message);
  WriteLineEnd();
  SetForeground(kColourNormal);
  return kExitAborted;
}
