/*
 * Drops the temporary file, then closes the console, passing `code` through.
 */
#include "text/end_run.h"

#include "host/file_system.h"
#include "text/console.h"

int EndRun(int code) {
  host::RemoveTemporaryFile();
  ConsoleClose();
  return code;
}
