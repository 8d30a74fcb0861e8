/*
 * Splits a settings file's text into name and value pairs, checking each name against the known
 * ones. Parsing stops at the first line it cannot take, and the pairs before that line stay in the
 * result. Values are not judged here, only trimmed.
 */
#include "watch/settings_file.h"

#include "web/web_settings.h"

namespace {

// One line without its line end and the blanks around it.
std::string Trimmed(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace

bool KnownSetting(const std::string& name) {
  for (const char* known :
       {"PCBDAT", "KVZ_BASEDIR", "KVZ_WATCH_QUIET_MS", "KVZ_WATCH_FULL_READ_S", "NO_COLOR"}) {
    if (name == known) return true;
  }
  if (IsWebSetting(name)) return true;
  // The prefix has ten characters, so a size of 11 leaves exactly one for the drive, which must be
  // a capital: KVZ_DRIVE_c is refused.
  return name.size() == 11 && name.rfind("KVZ_DRIVE_", 0) == 0 && name[10] >= 'A' &&
         name[10] <= 'Z';
}

bool ParseSettingsFile(const std::string& text, SettingsFile* settings, std::string* error) {
  *settings = SettingsFile();
  size_t start = 0;
  // Blank and comment lines are counted too, so the number matches what an editor shows.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    std::string name = Trimmed(line.substr(0, equals));
    if (equals == std::string::npos || !KnownSetting(name)) {
      *error = "line " + std::to_string(number) + ": \"" + line +
               "\" is not one of PCBDAT=, KVZ_BASEDIR=, KVZ_DRIVE_C= (any drive letter), "
               "KVZ_WATCH_QUIET_MS=, KVZ_WATCH_FULL_READ_S=, NO_COLOR=, PAGE=, PAGE_TITLE=, "
               "BOARDNAME=, SYSOPNAME=, "
               "PAGE_URL=, FEED=, FEED_KINDS=, FEED_ENTRIES=, FEED_URL=, FEED_ID= or "
               "BOARD_ENCODING=";
      return false;
    }
    // The split is at the first "=", so a later one stays in the value.
    std::string value = Trimmed(line.substr(equals + 1));
    // A repeated name is kept each time, in order, while `base_dir` holds the last KVZ_BASEDIR.
    settings->variables.emplace_back(name, value);
    if (name == "KVZ_BASEDIR") settings->base_dir = value;
  }
  return true;
}
