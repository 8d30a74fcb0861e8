/*
 * Fills the run's settings from two text files, read one after the other with the same reader:
 * first the board's file for the log's path, then our own for the count and the labels. BaseDir
 * must be set beforehand, since the second file's name is built from it. A missing variable or
 * file ends the run with a message, and the later reads and closes go through CheckIo with a site
 * that tells which step it was.
 */
#include "settings/settings.h"

#include "settings/run_inputs.h"
#include "text/error_abort.h"
#include "text/text_reader.h"

Settings run_settings;

namespace {

using run_inputs::kLogPathLine;

constexpr IoSite kReadBoardLine = {0x0002, 0x0010, nullptr};
constexpr IoSite kCloseBoardFile = {0x0002, 0x0018, nullptr};
constexpr IoSite kReadEntryCount = {0x0002, 0x0020, "the first item is not a number"};
constexpr IoSite kSkipCountLine = {0x0002, 0x0028, nullptr};
constexpr IoSite kReadDownloadLabel = {0x0002, 0x0030, nullptr};
constexpr IoSite kReadUploadLabel = {0x0002, 0x0038, nullptr};
constexpr IoSite kCloseConfiguration = {0x0002, 0x0040, nullptr};

// Takes the transfer log's path from line 46 of PCBoard's own configuration file.
void ReadBoardFile(TextReader& file) {
  const String255 board_file = run_inputs::BoardFileName();
  if (board_file.Length() == 0) {
    ErrorAbort("ERROR: Environment variable \"PCBDAT\" not set, aborting ...\r\n");
  }
  if (file.OpenRead(board_file) != 0) ErrorAbort("ERROR: PCBOARD.DAT not found, aborting ...\r\n");
  String255 ignored;
  for (int line = 1; line < kLogPathLine; ++line)
    CheckIo(file.ReadLineInto(ignored), file, kReadBoardLine);
  CheckIo(file.ReadLineInto(run_settings.LogPath), file, kReadBoardLine);
  CheckIo(file.Close(), file, kCloseBoardFile);
}

// Reads the count and the two labels from our own configuration file.
void ReadConfiguration(TextReader& file) {
  if (file.OpenRead(run_settings.BaseDir + run_inputs::kConfigurationName) != 0) {
    ErrorAbort("ERROR: KVZ-XFER.CFG not found, aborting ...\r\n");
  }
  CheckIo(file.ReadInteger(&run_settings.EntryCount), file, kReadEntryCount);
  CheckIo(file.SkipLine(), file, kSkipCountLine);
  CheckIo(file.ReadLineInto(run_settings.DownloadLabel), file, kReadDownloadLabel);
  CheckIo(file.ReadLineInto(run_settings.UploadLabel), file, kReadUploadLabel);
  CheckIo(file.Close(), file, kCloseConfiguration);
}

}  // namespace

void LoadSettings(TextReader& input) {
  ReadBoardFile(input);
  ReadConfiguration(input);
}
