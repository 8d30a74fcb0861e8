#include "tests/machines/dosbox.h"

#include <cstdlib>

#include "tests/e2e/run_binary.h"
#include "tests/machines/fat_disk.h"

namespace e2e {

DosBoxSession::DosBoxSession() {
  WriteFile(settings_.path() + "dosbox.conf", "[cpu]\ncycles=max\n[speaker]\npcspeaker=false\n");
}

std::string DosBoxSession::Command(int seconds) const {
  return Command(seconds, "mount c " + drive());
}

std::string DosBoxSession::Command(int seconds, const std::string& mount) const {
  return "HOME=" + settings_.path() +
         " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL " + std::to_string(seconds) +
         " dosbox -noconsole -conf " + settings_.path() + "dosbox.conf -c '" + mount + "'" +
         mounts_ + " -c c: -c 'C:\\ALL.BAT' >/dev/null 2>&1";
}

void DosBoxSession::MountFolder(char letter, const std::string& folder) {
  mounts_ += std::string(" -c 'mount ") + letter + " " + folder + "'";
}

bool DosBoxSession::Run(int seconds) {
  WriteBatch("exit\r\n");
  return std::system(Command(seconds).c_str()) == 0;
}

bool DosBoxImageSession::Run(int seconds) {
  WriteBatch("exit\r\n");
  std::string image = work_.path() + "C.IMG";
  MakeFatDisk(drive(), image);
  bool ended =
      std::system(Command(seconds, "imgmount c " + image + " -size 512,63,16," +
                                       std::to_string(FatDiskCylinders(image)) + " -t hdd -fs fat")
                      .c_str()) == 0;
  ReadFatDisk(image, drive());
  return ended;
}

}  // namespace e2e
