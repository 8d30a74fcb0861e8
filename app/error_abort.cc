/*
 * Prints a message in the error colour, restores the normal colour and ends the run with
 * kExitAborted.
 */
#include "app/error_abort.h"

#include "app/console.h"
#include "app/end_program.h"
#include "app/exit_status.h"

void ErrorAbort(const String255& message) {
  SetForeground(kColourError);
  Write(message);
  WriteLineEnd();
  SetForeground(kColourNormal);
  EndProgram(kExitAborted);
}
