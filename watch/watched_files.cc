#include "watch/watched_files.h"

#include "host/change_notice.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "settings/run_inputs.h"
#include "settings/settings.h"
#include "text/io_stop.h"
#include "text/text_reader.h"

namespace {

std::string Text(const String255& s) {
  return std::string(reinterpret_cast<const char*>(s.Bytes()), static_cast<size_t>(s.Length()));
}

// The file `given` (a name as kvz-xfer gets it, DOS names included) on the host.
WatchedFile Locate(const std::string& given, const std::string& shown) {
  char host_name[host::kMaxHostName];
  std::string path = given;
  // A name that cannot be resolved is used as it was given, so the file still gets an entry.
  if (host::ResolveName(given.c_str(), host_name, sizeof host_name) == 0) path = host_name;
  size_t slash = path.find_last_of("/\\");
  WatchedFile file;
  file.given = given;
  file.shown = shown;
  // "/srv/c/A.DAT" gives the folder "/srv/c", while "/A.DAT" keeps "/" rather than an empty
  // folder; a bare name gets ".".
  file.folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  file.name = slash == std::string::npos ? path : path.substr(slash + 1);
  return file;
}

// Line 46 of the board's configuration file, as kvz-xfer reads it; empty when unreadable,
// with the error number in `*error`.
std::string LogPath(const String255& board_file, int* error = nullptr) {
  // One reader serves every call, so it is closed again after each successful open, and calls must
  // not overlap.
  static InputTextFile input;
  String255 line;
  int failed = input.OpenRead(board_file);
  if (failed == 0) {
    failed = ReadLogPathLine(input, line);
    input.Close();
  }
  if (error != nullptr) *error = failed;
  return failed == 0 ? Text(line) : "";
}

// A DOS drive letter that the name begins with, or 0.
char DriveOf(const std::string& name) {
  // The letter is raised to a capital because it completes a KVZ_DRIVE_ name: "c:\X" gives 'C',
  // "1:\X" gives 0.
  if (name.size() < 2 || name[1] != ':') return 0;
  char letter = name[0] >= 'a' && name[0] <= 'z' ? static_cast<char>(name[0] - 32) : name[0];
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

// "GIVEN (HOST NAME)"; what is wrong with the name goes to `wrong`, as a line about `what`.
std::string Shown(const std::string& what, const std::string& given, std::string* wrong) {
  if (given.empty()) {
    *wrong += "  " + what + " is empty\n";
    return "(empty)";
  }
  char drive = host::kDrivesNamedByEnvironment ? DriveOf(given) : 0;
  if (drive != 0) {
    const char* folder = host::LookUpEnvironment((std::string("KVZ_DRIVE_") + drive).c_str());
    // Tested before the name is resolved, so that a missing drive variable is named as the cause
    // instead of the general message below.
    if (folder == nullptr || *folder == '\0') {
      *wrong += "  " + what + " is on drive " + drive + ":, but no KVZ_DRIVE_" + drive +
                " says which host folder that drive is\n";
      return given + " (no host folder)";
    }
  }
  char host_name[host::kMaxHostName];
  if (host::ResolveName(given.c_str(), host_name, sizeof host_name) != 0) {
    *wrong += "  " + what + " " + given + " cannot be found on this host\n";
    return given;
  }
  return given + " (" + host_name + ")";
}

bool Exists(const std::string& given) { return host::PathExists(Locate(given, given).HostPath()); }

}  // namespace

BoardDescription DescribeBoard(const std::string& base_dir) {
  const std::string board_file = Text(run_inputs::BoardFileName());
  std::string wrong;
  std::string line = "board: PCBDAT " + Shown("PCBDAT", board_file, &wrong);
  // This must be read before BaseDir is looked at: up to here `wrong` can hold only complaints
  // about PCBDAT.
  bool board_file_usable = wrong.empty();
  if (board_file_usable && !Exists(board_file)) {
    wrong += "  PCBDAT names a file that does not exist\n";
    board_file_usable = false;
  }
  line += ", BaseDir " + Shown("BaseDir", base_dir, &wrong);
  // BaseDir and a file's name are simply joined, so "C:\PPE\KVZ" would give
  // "C:\PPE\KVZKVZ-XFER.CFG". An empty BaseDir has already been reported by Shown.
  if (!base_dir.empty() && base_dir.back() != '\\' && base_dir.back() != '/') {
    wrong += "  BaseDir does not end in \\ or /, so its files are " + base_dir +
             "KVZ-XFER.CFG and so on\n";
  }
  if (board_file_usable) {
    std::string log = LogPath(String255(board_file.c_str()));
    if (log.empty()) wrong += "  line 46 of " + board_file + " (the log's name) is empty\n";
    if (!log.empty()) line += ", log " + Shown("the log", log, &wrong);
  }
  return {line + "\n", wrong};
}

std::string TransferLogName() { return LogPath(run_inputs::BoardFileName()); }

std::vector<WatchedFile> FindWatchedFiles(const std::string& base_dir,
                                          const std::vector<std::string>& dir_files,
                                          std::string* problem) {
  const String255 board_file = run_inputs::BoardFileName();
  std::vector<WatchedFile> files;
  for (const run_inputs::Input& input : run_inputs::kInputs) {
    if (input.source == run_inputs::Source::kBoardFileVariable) {
      files.push_back(Locate(Text(board_file), Text(board_file)));
      // Marks the file whose change can point to another log, so that the caller knows to look up
      // the files again.
      files.back().names_the_log = true;
    } else if (input.source == run_inputs::Source::kLogPathLine) {
      int error = 0;
      std::string log = LogPath(board_file, &error);
      // A board's file that is not there yet is watched for; one that cannot be read is a
      // failure to watch the log, tried again.
      if (error != 0 && error != host::kFileNotFound && error != host::kPathNotFound)
        *problem = Text(board_file) + ": " + ErrorMeaning(error);
      // Without a log name no entry is added, so the result may hold no file with `is_the_log`
      // set.
      if (!log.empty()) files.push_back(Locate(log, log));
      if (!log.empty()) files.back().is_the_log = true;
    } else {
      // Reports show only the bare name, while the path is built from BaseDir.
      files.push_back(Locate(base_dir + input.name, input.name));
    }
  }
  for (const std::string& dir_file : dir_files) {
    files.push_back(Locate(dir_file, dir_file));
    files.back().is_a_dir_file = true;
  }
  return files;
}

// Cuts one component off at a time. With only "/srv" present, "/srv/bbs/c" is tried, then
// "/srv/bbs", then "/srv".
std::string NearestExistingFolder(const std::string& folder) {
  std::string at = folder;
  for (;;) {
    if (host::IsFolder(at)) return at;
    size_t slash = at.find_last_of("/\\");
    // A relative path runs out of separators and falls back to "."; if "." itself has just failed,
    // nothing is left and the result is empty. The next line does the same for "/", which also
    // ends the loop.
    if (slash == std::string::npos) return at == "." ? "" : ".";
    if (slash == 0) return at == "/" ? "" : "/";
    at = at.substr(0, slash);
  }
}
