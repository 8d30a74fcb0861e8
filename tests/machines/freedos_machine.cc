/*
 * Builds the FreeDOS command line, with the boot diskette ahead of the shared arguments.
 */
#include "tests/machines/freedos_machine.h"

namespace e2e {

std::string FreeDosMachine::Diskette() { return KVZ_FREEDOS_DISKETTE; }

void FreeDosMachine::InsertDriveB(const std::string& image, bool read_only) {
  // The option is assigned, not appended, so the last call about drive B: wins.
  drive_b_ = (read_only ? " --read-only-b " : " --drive-b ") + Quoted(image);
}

void FreeDosMachine::EmptyDriveB() { drive_b_ = " --empty-drive-b"; }

std::string FreeDosMachine::MachineCommand() const {
  return "python3 " KVZ_SOURCE_DIR "/tests/machines/freedos.py run " + Quoted(Diskette());
}

}  // namespace e2e
