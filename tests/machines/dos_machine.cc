/*
 * Gathers DOS commands in memory, then writes them to a batch file in a work folder apart from
 * drive C: and passes both to the emulator command that the derived class supplies. The commands
 * leave their results as files on C:, which the functions at the end decode on the host once Run
 * has returned. Lines stay queued after a run, so a second Run repeats them unless ClearBatch
 * comes first.
 */
#include "tests/machines/dos_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "tests/e2e/run_binary.h"

namespace e2e {
namespace {

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string DosProgramsDir() {
  const char* dir = std::getenv("KVZ_DOS_DIR");
  // An empty KVZ_DOS_DIR counts as unset.
  return std::string(dir != nullptr && *dir != '\0' ? dir : KVZ_DOS_BUILD_DIR) + "/";
}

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
  // Without `call`, DOS would not come back to this batch file and the later lines would be lost.
  // Nothing may come between the two lines, or its errorlevel could replace the command's.
  Add("call C:\\ERRLVL.BAT C:\\" + dos_name);
}

void DosSession::AddRunWithScreen(const std::string& name, const std::string& command) {
  // The folder must exist before the batch runs, because DOS redirection does not create it.
  std::filesystem::create_directories(Path("R"));
  Add("cls");
  // The errorlevel is kept before SCRDUMP runs, since that program sets its own.
  AddKeepingErrorLevel(command + " > C:\\R\\" + name + ".OUT", "R\\" + name + ".RC");
  Add("C:\\SCRDUMP.EXE C:\\R\\" + name + ".SCR");
}

bool DosSession::ShowsPrompt(const std::string& name) const {
  for (const auto& row : ScreenRows(Path("R/" + name + ".SCR"))) {
    for (const char* word : {"Abort", "Retry", "Fail"})
      if (RowText(row).find(word) != std::string::npos) return true;
  }
  return false;
}

bool DosSession::Run(int seconds) {
  // ctest tells each test its kind: one of a quick kind that boots a machine is misfiled,
  // and would slow the daily loop down unseen.
  const std::string kind =
      std::getenv("KVZ_TEST_KIND") != nullptr ? std::getenv("KVZ_TEST_KIND") : "";
  if (!kind.empty() && kind != "machine" && kind != "board-machine") {
    ADD_FAILURE() << "a test of the kind \"" << kind << "\" boots a DOS machine: add its suite "
                  << "to the machines in tests/CMakeLists.txt";
    return false;
  }
  std::string batch;
  for (const std::string& line : lines_) batch += line + "\n";
  const std::string batch_file = work_.path() + "BATCH";
  WriteFile(batch_file, batch);
  const std::string said =
      ShellOutput(MachineCommand() + " " + Quoted(drive()) + " " + Quoted(batch_file) + " " +
                  std::to_string(seconds) + MachineOptions());
  // Only a reply that starts with "ended " counts; "ended 12.5" gives 12.5 from its seventh
  // character on.
  if (said.rfind("ended ", 0) != 0) return false;
  seconds_used_ = std::atof(said.c_str() + 6);
  return true;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int KeptErrorLevel(const std::string& path) {
  std::string text = ReadFile(path);
  // atoi gives 0 for text without a number, which would pass for success.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
  return std::atoi(text.c_str());
}

std::vector<std::string> DosNames(const std::string& folder) {
  std::vector<std::string> names = ListFolder(folder);
  for (std::string& name : names) name = UpperCase(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::vector<ScreenCell>> ScreenRows(const std::string& path) {
  std::string bytes = ReadFile(path);
  std::vector<std::vector<ScreenCell>> rows;
  // A row takes 80 cells of 2 bytes; a partial last row is dropped, so 200 bytes give one row.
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
  // For a blank row the search gives npos, and adding 1 wraps it to 0, so the text is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace e2e
