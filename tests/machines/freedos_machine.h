#pragma once

#include <string>

#include "tests/machines/dos_machine.h"

namespace e2e {

/// FreeDOS booted in QEMU from a copy of the FreeDOS boot diskette, by the one FreeDOS
/// machine of the tests (tests/machines/freedos.py). Drive C: is a FAT16 hard disk made
/// from the session's folder before the boot (names in upper case, as DOS writes them) and
/// read back into it afterwards.
class FreeDosMachine : public DosSession {
 public:
  /// The boot diskette, as the build names it (KVZ_FREEDOS_DISKETTE).
  static std::string Diskette();
  /// Puts `image` in drive B:, write-protected when `read_only`.
  void InsertDriveB(const std::string& image, bool read_only);
  /// Leaves drive B: without a diskette: every access is "not ready".
  void EmptyDriveB();

 protected:
  std::string MachineCommand() const override;
  std::string MachineOptions() const override { return drive_b_; }

 private:
  std::string drive_b_;
};

}  // namespace e2e
