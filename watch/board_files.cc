/*
 * Works out which files belong to a board and where they are on the host, starting from the PCBDAT
 * environment variable. The configuration file it names is read for the log's path, and the
 * remaining files are looked for under the base folder. A separate search climbs from a folder to
 * the closest one that exists.
 */
#include "watch/board_files.h"

#include <filesystem>

#include "host/environment.h"
#include "host/file_system.h"
#include "text/text_file.h"

namespace {

constexpr int kLogPathLine = 46;

std::string Text(const String255& s) {
  return std::string(reinterpret_cast<const char*>(s.Bytes()), static_cast<size_t>(s.Length()));
}

// The file `given` (a name as kvz-xfer gets it, DOS names included) on the host.
BoardFile Locate(const std::string& label, const std::string& given) {
  char host_name[host::kMaxHostName];
  std::string path = given;
  if (host::ResolveName(given.c_str(), host_name, sizeof host_name) == 0) path = host_name;
  size_t slash = path.find_last_of("/\\");
  BoardFile file;
  file.label = label;
  // A file directly under the root keeps "/" as its folder, and a bare name gets ".".
  file.folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  file.name = slash == std::string::npos ? path : path.substr(slash + 1);
  return file;
}

// Line 46 of the board's configuration file, as kvz-xfer reads it; empty when unreadable.
std::string LogPath(const String255& board_file) {
  // Static, which keeps the reader's block off the stack; calls share this one reader and must not
  // overlap.
  static InputTextFile input;
  String255 line;
  if (input.OpenRead(board_file) != 0) return "";
  for (int n = 1; n <= kLogPathLine; ++n) {
    // Clears the text so that an earlier line is not taken for the log's path. A file with fewer
    // than 46 lines gives an empty one too.
    if (input.ReadLineInto(line) != 0) line = "";
  }
  input.Close();
  return Text(line);
}

}  // namespace

std::vector<BoardFile> FindBoardFiles(const std::string& base_dir) {
  String255 board_file;
  if (const char* value = host::LookUpEnvironment("PCBDAT")) board_file.Assign(value);
  // This entry is made even when PCBDAT is not set, so index 0 is valid below.
  std::vector<BoardFile> files = {Locate(Text(board_file), Text(board_file))};
  files[0].names_the_log = true;
  std::string log = LogPath(board_file);
  if (!log.empty()) files.push_back(Locate(log, log));
  // The names are appended directly, so `base_dir` must be empty or end in a separator.
  files.push_back(Locate("KVZ-XFER.CFG", base_dir + "KVZ-XFER.CFG"));
  files.push_back(Locate("kvz-xfer.pcb", base_dir + "kvz-xfer.pcb"));
  return files;
}

// If only "/srv" exists, "/srv/a/b" is tried, then "/srv/a", then "/srv", which is returned. A
// relative path that runs out of parts gives "." untested, and "" means that even "." or "/"
// failed.
std::string NearestExistingFolder(const std::string& folder) {
  std::string at = folder;
  for (;;) {
    std::error_code error;
    // With the error code argument a failed lookup counts as no folder instead of throwing.
    if (std::filesystem::is_directory(at, error)) return at;
    size_t slash = at.find_last_of("/\\");
    if (slash == std::string::npos) return at == "." ? "" : ".";
    if (slash == 0) return at == "/" ? "" : "/";
    at = at.substr(0, slash);
  }
}
