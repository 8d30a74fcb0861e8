#pragma once

#include <string>

#include "tests/e2e/dosbox_session.h"
#include "tests/temp_folder.h"

namespace e2e {

/// FreeDOS booted in QEMU from a copy of the FreeDOS boot diskette. Drive C: is a FAT16
/// hard disk made from the session's folder before the boot (names in upper case, as DOS
/// writes them) and read back into it afterwards.
class FreeDosMachine : public DosSession {
 public:
  /// The boot diskette, as the build names it (KVZ_FREEDOS_DISKETTE).
  static std::string Diskette();
  /// Puts `image` in drive B:, write-protected when `read_only`.
  void InsertDriveB(const std::string& image, bool read_only);
  /// Leaves drive B: without a diskette: every access is "not ready".
  void EmptyDriveB();
  /// Adds arguments for QEMU (the clock, a logged disk).
  void AddMachineArguments(const std::string& arguments);
  /// The image of drive C: as the last run left it.
  std::string DiskImage() const { return work_.path() + "C.IMG"; }
  bool Run(int seconds = 120) override;

 private:
  void MakeDiskFromFolder() const;
  void ReadDiskIntoFolder() const;
  void MakeBootDiskette() const;

  TempFolder work_;
  std::string drive_b_;
  std::string arguments_;
};

}  // namespace e2e
