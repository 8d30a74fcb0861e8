/*
 * Removes the temporary file and closes the console before std::exit ends the process.
 */
#include "app/end_program.h"

#include <cstdlib>

#include "app/console.h"
#include "host/file_system.h"

void EndProgram(int code) {
  host::RemoveTemporaryFile();
  ConsoleClose();
  std::exit(code);
}
