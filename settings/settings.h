#pragma once

#include <cstdint>

#include "text/bounded_string.h"

/// What one run works from: the argument and the two configuration files.
struct Settings {
  String255 BaseDir;        ///< the one argument, a prefix for our own files
  String255 LogPath;        ///< line 46 of PCBOARD.DAT: the transfer log
  int16_t EntryCount = 0;   ///< how many of the newest log lines to show
  String255 DownloadLabel;  ///< what "%DIR%" shows for a download
  String255 UploadLabel;    ///< what "%DIR%" shows for an upload
};

class TextReader;

/// Reads an open board configuration file up to the line that names the transfer log
/// (run_inputs::kLogPathLine) and that line into `log_path`: 0 or the error number.
int ReadLogPathLine(TextReader& board_file, String255& log_path);

/// Fills LogPath, EntryCount and both labels of `settings`, reading with `input`: false,
/// with the message shown and `*exit_code` set, when the run ends here.
bool LoadSettings(TextReader& input, Settings& settings, int* exit_code);
