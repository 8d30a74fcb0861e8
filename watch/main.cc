#include <string>

#include "host/command_line.h"
#include "host/environment.h"
#include "host/process.h"
#include "host/screen.h"
#include "host/stop_request.h"
#include "watch/watcher.h"

namespace {

const char kHelp[] =
    "Usage: kvz-xfer-watch BaseDir\n"
    "Runs kvz-xfer BaseDir once, then again shortly after every change to the files it\n"
    "reads: the file PCBDAT names, the transfer log on its line 46, BaseDir's KVZ-XFER.CFG\n"
    "and kvz-xfer.pcb. It runs until SIGTERM or Ctrl-C, and exits 0.\n"
    "\n"
    "Environment: PCBDAT, KVZ_DRIVE_C ... (as for kvz-xfer), NO_COLOR, and\n"
    "KVZ_WATCH_QUIET_MS, how long the files must be quiet before a build (200).\n"
    "Exit codes: 0 when stopped; kvz-xfer's own for wrong usage (PCBDAT unset: 10).\n"
    "See kvz-xfer-watch(1).\n";

void Print(const char* text) {
  host::StandardOutputWrite(reinterpret_cast<const uint8_t*>(text),
                            std::char_traits<char>::length(text));
}

}  // namespace

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  int count = host::CommandLineArguments(argc, argv, arguments);
  if (count == 1 && std::string(arguments[0]) == "--help") return Print(kHelp), 0;
  if (count == 1 && std::string(arguments[0]) == "--version")
    return Print("kvz-xfer-watch 2.0\n"), 0;
  const std::string compiler = host::OwnFolder() + host::ExecutableName("kvz-xfer");
  // Wrong usage gets kvz-xfer's own answer: the same words, colours and exit code.
  const char* board_file = host::LookUpEnvironment("PCBDAT");
  if (count != 1 || board_file == nullptr || *board_file == '\0') {
    std::vector<std::string> given(
        arguments, arguments + (count < host::kMaxArguments ? count : host::kMaxArguments));
    int exit_code = 0;
    int error = host::RunChildInPlace(compiler, given, &exit_code);
    return error != 0 ? error : exit_code;
  }
  host::InstallStopRequest();
  host::ScreenOpen();
  int exit_code = WatchBoard(arguments[0]);
  host::ScreenClose();
  return exit_code;
}
