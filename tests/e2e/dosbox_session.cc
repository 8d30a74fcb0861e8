/*
 * Runs queued DOS commands in DOSBox and brings their results back as host files. A session
 * collects batch lines, and Run writes them to ALL.BAT, starts the emulator through the shell and
 * waits for it. The image session copies the drive folder into a disk image and back, so callers
 * read results from the same paths either way.
 */
#include "tests/e2e/dosbox_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "tests/e2e/fat_disk.h"
#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "if errorlevel N" means "N or more": the ladder goes from the highest code down.
std::string ErrorLevelLadder() {
  std::string ladder = "@echo off\r\n";
  for (int level = 255; level >= 1; --level)
    ladder += "if errorlevel " + std::to_string(level) + " goto e" + std::to_string(level) + "\r\n";
  ladder += "echo 0>%1\r\ngoto end\r\n";
  // Each label ends with a goto, or a code would fall through and be overwritten by the lower
  // ones. For 106, the tests from 255 to 107 fail and e106 writes 106.
  for (int level = 255; level >= 1; --level) {
    ladder +=
        ":e" + std::to_string(level) + "\r\necho " + std::to_string(level) + ">%1\r\ngoto end\r\n";
  }
  return ladder + ":end\r\n";
}

}  // namespace

std::string DosProgramsDir() {
  const char* dir = std::getenv("KVZ_DOS_DIR");
  // An empty variable counts as unset.
  return std::string(dir != nullptr && *dir != '\0' ? dir : KVZ_DOS_BUILD_DIR) + "/";
}

DosSession::DosSession() { WriteFile(Path("ERRLVL.BAT"), ErrorLevelLadder()); }

std::string DosSession::Path(const std::string& dos_name) const {
  std::string name = dos_name;
  std::replace(name.begin(), name.end(), '\\', '/');
  return drive() + name;
}

void DosSession::CopyProgram(const std::string& name) const {
  std::filesystem::copy_file(DosProgramsDir() + name, Path(name),
                             std::filesystem::copy_options::overwrite_existing);
}

void DosSession::Add(const std::string& line) { lines_.push_back(line); }

void DosSession::AddKeepingErrorLevel(const std::string& command, const std::string& dos_name) {
  Add(command);
  // This must directly follow the command, before another program changes the errorlevel. Without
  // "call", DOS would not return to ALL.BAT.
  Add("call C:\\ERRLVL.BAT C:\\" + dos_name);
}

// `last` is appended as it is, so it brings its own line end.
void DosSession::WriteBatch(const std::string& last) const {
  std::string batch = "@echo off\r\n";
  for (const std::string& line : lines_) batch += line + "\r\n";
  WriteFile(Path("ALL.BAT"), batch + last);
}

DosBoxSession::DosBoxSession() {
  WriteFile(settings_.path() + "dosbox.conf", "[cpu]\ncycles=max\n[speaker]\npcspeaker=false\n");
}

std::string DosBoxSession::Command(int seconds) const {
  return Command(seconds, "mount c " + drive());
}

std::string DosBoxSession::Command(int seconds, const std::string& mount) const {
  // The dummy drivers need no display or sound device, and the kill after `seconds` makes a hung
  // session fail.
  return "HOME=" + settings_.path() +
         " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL " + std::to_string(seconds) +
         " dosbox -noconsole -conf " + settings_.path() + "dosbox.conf -c '" + mount +
         "' -c c: -c 'C:\\ALL.BAT' >/dev/null 2>&1";
}

bool DosBoxSession::Run(int seconds) {
  // Without the exit, DOSBox would stay at its prompt until the timeout.
  WriteBatch("exit\r\n");
  return std::system(Command(seconds).c_str()) == 0;
}

bool DosBoxImageSession::Run(int seconds) {
  WriteBatch("exit\r\n");
  std::string image = work_.path() + "C.IMG";
  MakeFatDisk(drive(), image, work_.path() + "stage");
  // The geometry is bytes per sector, sectors, heads and cylinders: 512 * 63 * 16 gives 516096
  // bytes a cylinder.
  bool ended = std::system(Command(seconds, "imgmount c " + image + " -size 512,63,16," +
                                                std::to_string(kDiskCylinders) + " -t hdd -fs fat")
                               .c_str()) == 0;
  // Copied back even after a failed run, so the folder shows what it left.
  ReadFatDisk(image, drive());
  return ended;
}

int KeptErrorLevel(const std::string& path) {
  std::string text = ReadFile(path);
  // A missing or non-numeric file gives -1, which no errorlevel can be.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
  return std::atoi(text.c_str());
}

std::vector<std::string> DosNames(const std::string& folder) {
  std::vector<std::string> names = ListFolder(folder);
  for (std::string& name : names) name = UpperCase(name);
  // Sorted after the case change, which can alter the order: "kvz-xfer.pcb" sorts after
  // "XFERS.PCB", but "KVZ-XFER.PCB" before it.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::vector<ScreenCell>> ScreenRows(const std::string& path) {
  std::string bytes = ReadFile(path);
  std::vector<std::vector<ScreenCell>> rows;
  // A row is 80 cells of character and attribute, 160 bytes; an incomplete last row is dropped.
  for (size_t row = 0; row < 25 && (row + 1) * 160 <= bytes.size(); ++row) {
    std::vector<ScreenCell> cells;
    for (size_t column = 0; column < 80; ++column) {
      size_t at = row * 160 + column * 2;
      cells.push_back({bytes[at], static_cast<unsigned char>(bytes[at + 1])});
    }
    rows.push_back(cells);
  }
  return rows;
}

std::string RowText(const std::vector<ScreenCell>& row) {
  std::string text;
  for (const ScreenCell& cell : row) text += cell.character;
  // On a blank row npos + 1 wraps to 0, which gives an empty text.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace e2e
