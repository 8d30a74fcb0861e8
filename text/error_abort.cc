/*
 * Shows a fatal message and resets the colour before EndProgram, which never returns.
 */
#include "text/error_abort.h"

#include "text/console.h"
#include "text/end_program.h"
#include "text/exit_status.h"

void ErrorAbort(const String255& message) {
  SetForeground(kColourError);
  Write(message);
  WriteLineEnd();
  SetForeground(kColourNormal);
  EndProgram(kExitAborted);
}
