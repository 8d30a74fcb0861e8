#pragma once

#include <string>

#include "tests/machines/dos_machine.h"

namespace e2e {

/// One headless DOSBox session (tests/machines/dosbox.py): C: is the folder itself, mounted.
class DosBoxSession : public DosSession {
 public:
  /// Mounts the host folder `folder` as drive `letter` too.
  void MountFolder(char letter, const std::string& folder);

 protected:
  std::string MachineCommand() const override;
  std::string MachineOptions() const override { return mounts_; }

 private:
  std::string mounts_;
};

/// A headless DOSBox session whose drive C: is a hard-disk image on DOSBox's own FAT
/// (imgmount), made from the session's folder before the run and read back into it after.
class DosBoxImageSession : public DosBoxSession {
 protected:
  std::string MachineOptions() const override {
    return DosBoxSession::MachineOptions() + " --image";
  }
};

}  // namespace e2e
