#pragma once

#include <string>

#include "tests/machines/dos_machine.h"
#include "tests/temp_folder.h"

namespace e2e {

/// One headless DOSBox session: C: is the folder itself, mounted.
class DosBoxSession : public DosSession {
 public:
  DosBoxSession();
  /// The shell command that runs the session, ended by SIGKILL after `seconds`.
  std::string Command(int seconds = 120) const;
  /// The same, with `mount` the DOSBox command that makes drive C:.
  std::string Command(int seconds, const std::string& mount) const;
  /// Mounts the host folder `folder` as drive `letter` too.
  void MountFolder(char letter, const std::string& folder);
  bool Run(int seconds = 120) override;

 private:
  TempFolder settings_;
  std::string mounts_;
};

/// A headless DOSBox session whose drive C: is a hard-disk image on DOSBox's own FAT
/// (imgmount), made from the session's folder before the run and read back into it after.
class DosBoxImageSession : public DosBoxSession {
 public:
  bool Run(int seconds = 120) override;

 private:
  TempFolder work_;
};

}  // namespace e2e
