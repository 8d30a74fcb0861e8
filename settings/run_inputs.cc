/*
 * Reads the board file's name from the environment; an unset variable leaves it empty.
 */
#include "settings/run_inputs.h"

#include "host/environment.h"

namespace run_inputs {

String255 BoardFileName() {
  String255 board_file;
  if (const char* value = host::LookUpEnvironment(kBoardFileVariable)) board_file.Assign(value);
  return board_file;
}

}  // namespace run_inputs
