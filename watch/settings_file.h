#pragma once

#include <string>
#include <utility>
#include <vector>

/// A board's settings file: NAME=value lines, taken literally (a backslash is a backslash),
/// blank lines and lines beginning with "#" ignored. It names the board for a service, where
/// the service manager's own environment files would treat backslashes as escapes. Its lines
/// are not the settings loader's (settings/), whose KVZ-XFER.CFG is a count and two labels.
struct SettingsFile {
  std::vector<std::pair<std::string, std::string>> variables;  ///< in file order
  std::string base_dir;                                        ///< the value of KVZ_BASEDIR
};

/// True for the names a settings file may set: PCBDAT, KVZ_BASEDIR, KVZ_DRIVE_A to
/// KVZ_DRIVE_Z, KVZ_WATCH_QUIET_MS, KVZ_WATCH_FULL_READ_S, NO_COLOR, and what the board
/// publishes (web/web_settings.h).
bool KnownSetting(const std::string& name);

/// Reads `text`, the bytes of a settings file; on a line it cannot take, false and the
/// reason in `error`, with its line number.
bool ParseSettingsFile(const std::string& text, SettingsFile* settings, std::string* error);
