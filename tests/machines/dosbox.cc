/*
 * Supplies the DOSBox command line; each mounted folder adds one more option to those before it.
 */
#include "tests/machines/dosbox.h"

namespace e2e {

std::string DosBoxSession::MachineCommand() const {
  return "python3 " KVZ_SOURCE_DIR "/tests/machines/dosbox.py run";
}

void DosBoxSession::MountFolder(char letter, const std::string& folder) {
  mounts_ += std::string(" --mount ") + letter + " " + Quoted(folder);
}

}  // namespace e2e
