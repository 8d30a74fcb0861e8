#pragma once

#include <string>

#include "tests/machines/dos_machine.h"
#include "tests/temp_folder.h"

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
  bool Run(int seconds = 120) override;

 private:
  TempFolder work_;
  std::string drive_b_;
};

}  // namespace e2e
