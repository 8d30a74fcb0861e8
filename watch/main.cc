#include <fstream>
#include <iterator>
#include <string>

#include "host/command_line.h"
#include "host/environment.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/stop_request.h"
#include "settings/run_inputs.h"
#include "watch/settings_file.h"
#include "watch/watched_files.h"
#include "watch/watcher.h"
#include "web/publish.h"

namespace {

const char kHelp[] =
    "Usage: kvz-xfer-watch [--page PAGE] [--feed FEED] BaseDir\n"
    "       kvz-xfer-watch --settings FILE [--page PAGE] [--feed FEED]\n"
    "       kvz-xfer-watch --print-feed BaseDir | --settings FILE\n"
    "Runs kvz-xfer BaseDir once, then again shortly after every change to the files it\n"
    "reads: the file PCBDAT names, the transfer log on its line 46, BaseDir's KVZ-XFER.CFG\n"
    "and kvz-xfer.pcb. It runs until SIGTERM or Ctrl-C, and exits 0.\n"
    "--page PAGE (or PAGE=): after each build that succeeds, the list is also written to\n"
    "the host file PAGE as a web page for the public, as kvz-xfer-view --html --public\n"
    "writes it (BOARDNAME, SYSOPNAME and PAGE_TITLE fill it in), replaced in one step.\n"
    "--feed FEED (or FEED=): the board's newest transfers are also written to the host\n"
    "file FEED as an Atom feed, replaced in one step: FEED_KINDS=uploads (the default) or\n"
    "all, FEED_ENTRIES= at most (1 to 500, 50), FEED_URL= where it is served,\n"
    "PAGE_URL= where the page is, FEED_ID= its id (by default one made from the board's\n"
    "name). --print-feed prints that feed once and exits. BOARD_ENCODING= auto (the\n"
    "default: UTF-8 where valid, else code page 437), cp437 or utf-8 reads callers' text.\n"
    "\n"
    "Environment: PCBDAT, KVZ_DRIVE_C ... (as for kvz-xfer), NO_COLOR, and\n"
    "KVZ_WATCH_QUIET_MS, how long the files must be quiet before a build (200), and\n"
    "KVZ_WATCH_FULL_READ_S, how long without a build before the feed is made anew from a\n"
    "full read of the log (3600).\n"
    "--settings FILE takes them from FILE instead, one NAME=value a line, backslashes as\n"
    "they are, with KVZ_BASEDIR=BaseDir; \"#\" begins a comment line.\n"
    "Exit codes: 0 when stopped; 1 when a folder cannot be watched or kvz-xfer cannot be\n"
    "started for a minute, or the log cannot be read for --print-feed; 10 for settings\n"
    "that cannot be used; kvz-xfer's own for wrong usage (PCBDAT unset: 10).\n"
    "See kvz-xfer-watch(1).\n";

constexpr int kBadSettingsExitCode = 10;

// Puts a settings file's variables into the environment that every build gets; its
// BaseDir into `base_dir`. False, said in words, when the file cannot be used.
bool TakeSettings(const std::string& file, std::string* base_dir) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SettingsFile settings;
  std::string error;
  if (!in.is_open() || in.bad()) error = "it cannot be read";
  if (error.empty()) ParseSettingsFile(text, &settings, &error);
  for (const auto& [name, value] : settings.variables) {
    if (std::string problem = WebSettingProblem(name, value); error.empty() && !problem.empty())
      error = problem;
  }
  if (error.empty() && settings.base_dir.empty())
    error = "it sets no KVZ_BASEDIR (the board's BaseDir, such as KVZ_BASEDIR=C:\\PPE\\KVZ\\)";
  for (const auto& [name, value] : settings.variables)
    host::SetEnvironment(name.c_str(), value.c_str());
  const char* board_file = host::LookUpEnvironment(run_inputs::kBoardFileVariable);
  if (error.empty() && (board_file == nullptr || *board_file == '\0'))
    error =
        "it sets no PCBDAT (the board's PCBOARD.DAT, such as PCBDAT=C:\\PCB\\MAIN\\PCBOARD.DAT)";
  if (!error.empty()) {
    ShowOnConsole("kvz-xfer-watch: the settings file " + file + " cannot be used: " + error + "\n",
                  kColourError);
    return false;
  }
  *base_dir = settings.base_dir;
  return true;
}

void Print(const std::string& text) {
  host::StandardOutputWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Takes the option `name` out of the arguments, wherever it stands, with the value after it
// when `value` is given; true when it was there. The run's own options (app/usual_options.h)
// answer --help and --version with the run's words; the watcher's options take values.
bool TakeOption(const char** arguments, int* count, const char* name, std::string* value) {
  int width = value != nullptr ? 2 : 1;
  for (int i = 0; i + width <= *count; ++i) {
    if (std::string(arguments[i]) != name) continue;
    if (value != nullptr) *value = arguments[i + 1];
    for (int k = i; k + width < *count; ++k) arguments[k] = arguments[k + width];
    *count -= width;
    return true;
  }
  return false;
}

// The feed of the board, once, on standard output.
int PrintFeed(const std::string& base_dir, const WebSettings& web) {
  Publication done = PublishBoard(base_dir, TransferLogName(), web, Publish::kFeedText);
  for (const PublishFailure& failure : done.failures) {
    ShowOnConsole("kvz-xfer-watch: the feed cannot be made: " + failure.reason + "\n",
                  kColourError);
    return 1;
  }
  // A DIR file that cannot be read leaves its files without descriptions: the feed is made.
  for (const std::string& problem : done.dir_problems)
    ShowOnConsole("kvz-xfer-watch: " + problem + "\n", kColourError);
  Print(done.feed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  int count = host::CommandLineArguments(argc, argv, arguments);
  if (count == 1 && std::string(arguments[0]) == "--help") return Print(kHelp), 0;
  if (count == 1 && std::string(arguments[0]) == "--version")
    return Print("kvz-xfer-watch 2.0\n"), 0;
  // The options may stand anywhere; they go before PAGE= and FEED= from the environment.
  std::string page, feed;
  bool page_given = TakeOption(arguments, &count, "--page", &page);
  bool feed_given = TakeOption(arguments, &count, "--feed", &feed);
  bool print_feed = TakeOption(arguments, &count, "--print-feed", nullptr);
  std::string base_dir = count >= 1 ? arguments[0] : "";
  if (count == 2 && std::string(arguments[0]) == "--settings") {
    host::ScreenOpen();
    if (!TakeSettings(arguments[1], &base_dir)) return kBadSettingsExitCode;
    count = 1;
  }
  const std::string compiler = host::OwnFolder() + host::ExecutableName("kvz-xfer");
  // Wrong usage gets kvz-xfer's own answer: the same words, colours and exit code.
  const char* board_file = host::LookUpEnvironment(run_inputs::kBoardFileVariable);
  if (count != 1 || board_file == nullptr || *board_file == '\0') {
    std::vector<std::string> given(
        arguments, arguments + (count < host::kMaxArguments ? count : host::kMaxArguments));
    int exit_code = 0;
    int error = host::RunChildInPlace(compiler, given, &exit_code);
    return error != 0 ? error : exit_code;
  }
  host::ScreenOpen();
  // The settings file's variables are in the environment by now: the web files' go to
  // them from here, once.
  std::vector<std::string> problems;
  WebSettings web = WebSettingsFromEnvironment(&problems);
  for (const std::string& problem : problems)
    ShowOnConsole("kvz-xfer-watch: " + problem + "\n", kColourError);
  if (!problems.empty()) return kBadSettingsExitCode;
  if (page_given) web.page = page;
  if (feed_given) web.feed = feed;
  if (print_feed) {
    int exit_code = PrintFeed(base_dir, web);
    host::ScreenClose();
    return exit_code;
  }
  if (int error = host::InstallStopRequest(); error != 0) {
    ShowOnConsole("kvz-xfer-watch: the stop signals cannot be handled (error " +
                      std::to_string(error) + "), so a stop would leave a build half done\n",
                  kColourError);
    return 1;
  }
  int exit_code = WatchBoard(base_dir, web);
  host::ScreenClose();
  return exit_code;
}
