#include "tests/machines/freedos_machine.h"

#include <cstdlib>

#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string FreeDosMachine::Diskette() { return KVZ_FREEDOS_DISKETTE; }

void FreeDosMachine::InsertDriveB(const std::string& image, bool read_only) {
  drive_b_ = (read_only ? " --read-only-b " : " --drive-b ") + Quoted(image);
}

void FreeDosMachine::EmptyDriveB() { drive_b_ = " --empty-drive-b"; }

bool FreeDosMachine::Run(int seconds) {
  WriteBatch("");
  std::string command = "python3 " KVZ_SOURCE_DIR "/tests/machines/freedos.py run " +
                        Quoted(Diskette()) + " " + Quoted(drive()) + " " +
                        Quoted(work_.path() + "C.IMG") + " " + std::to_string(seconds) + drive_b_ +
                        " >/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace e2e
