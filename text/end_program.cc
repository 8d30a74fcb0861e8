/*
 * Cleans up explicitly before std::exit, which runs no destructors of locals.
 */
#include "text/end_program.h"

#include <cstdlib>

#include "host/file_system.h"
#include "text/console.h"

void EndProgram(int code) {
  host::RemoveTemporaryFile();
  ConsoleClose();
  std::exit(code);
}
