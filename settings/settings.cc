/*
 * Loads a run's settings from two text files, one after the other through the same reader: the
 * board's file gives the log's path, and our own gives the count and labels. The board's file is
 * closed before the second is opened. A failure to open shows a message, a failed read or close
 * goes through CheckIo, and either one stops the steps that follow.
 */
#include "settings/settings.h"

#include "settings/run_inputs.h"
#include "text/error_abort.h"
#include "text/text_reader.h"

namespace {

using run_inputs::kLogPathLine;

constexpr IoSite kReadBoardLine = {0x0002, 0x0010, nullptr};
constexpr IoSite kCloseBoardFile = {0x0002, 0x0018, nullptr};
// The two numbers identify the failing step in the report: a count of "12abc" ends the run with
// "Runtime error 106 at 0002:0020."
constexpr IoSite kReadEntryCount = {0x0002, 0x0020, "the first item is not a number"};
constexpr IoSite kSkipCountLine = {0x0002, 0x0028, nullptr};
constexpr IoSite kReadDownloadLabel = {0x0002, 0x0030, nullptr};
constexpr IoSite kReadUploadLabel = {0x0002, 0x0038, nullptr};
constexpr IoSite kCloseConfiguration = {0x0002, 0x0040, nullptr};

// Takes the transfer log's path from line 46 of PCBoard's own configuration file.
bool ReadBoardFile(TextReader& file, Settings& settings, int* exit_code) {
  const String255 board_file = run_inputs::BoardFileName();
  if (board_file.Length() == 0) {
    *exit_code = ErrorAbort("ERROR: Environment variable \"PCBDAT\" not set, aborting ...\r\n");
    return false;
  }
  if (file.OpenRead(board_file) != 0) {
    *exit_code = ErrorAbort("ERROR: PCBOARD.DAT not found, aborting ...\r\n");
    return false;
  }
  return CheckIo(ReadLogPathLine(file, settings.LogPath), file, kReadBoardLine, exit_code) &&
         CheckIo(file.Close(), file, kCloseBoardFile, exit_code);
}

// Reads the count and the two labels from our own configuration file.
bool ReadConfiguration(TextReader& file, Settings& settings, int* exit_code) {
  // No separator is put between the two parts, so BaseDir must already end in one.
  if (file.OpenRead(settings.BaseDir + run_inputs::kConfigurationName) != 0) {
    *exit_code = ErrorAbort("ERROR: KVZ-XFER.CFG not found, aborting ...\r\n");
    return false;
  }
  // The order follows the file's layout, and && stops at the first failure. SkipLine passes what
  // is left of the count's line, so that the next read gets the download label.
  return CheckIo(file.ReadInteger(&settings.EntryCount), file, kReadEntryCount, exit_code) &&
         CheckIo(file.SkipLine(), file, kSkipCountLine, exit_code) &&
         CheckIo(file.ReadLineInto(settings.DownloadLabel), file, kReadDownloadLabel, exit_code) &&
         CheckIo(file.ReadLineInto(settings.UploadLabel), file, kReadUploadLabel, exit_code) &&
         CheckIo(file.Close(), file, kCloseConfiguration, exit_code);
}

}  // namespace

int ReadLogPathLine(TextReader& board_file, String255& log_path) {
  String255 ignored;
  for (int line = 1; line < kLogPathLine; ++line) {
    if (int error = board_file.ReadLineInto(ignored); error != 0) return error;
  }
  return board_file.ReadLineInto(log_path);
}

bool LoadSettings(TextReader& input, Settings& settings, int* exit_code) {
  return ReadBoardFile(input, settings, exit_code) && ReadConfiguration(input, settings, exit_code);
}
