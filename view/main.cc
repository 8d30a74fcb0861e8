#include <cstring>
#include <string>

#include "host/command_line.h"
#include "host/environment.h"
#include "host/error_numbers.h"
#include "host/file_system.h"
#include "host/screen.h"
#include "text/io_stop.h"
#include "view/display_file.h"
#include "view/render.h"

namespace {

const char kHelp[] =
    "Usage: kvz-xfer-view [--plain | --html] FILE\n"
    "Shows a display file (such as xfers.pcb or its template) as the board's callers see it.\n"
    "  (none)   on a terminal: colours from the @X codes, the board's @-macros in inverse\n"
    "           video; elsewhere, or with NO_COLOR set, the same as --plain\n"
    "  --plain  what a caller without ANSI sees: the text alone, in UTF-8\n"
    "  --html   one self-contained web page on standard output\n"
    "Exit codes: 0 shown, 1 the file cannot be read, 2 wrong usage. See kvz-xfer-view(1).\n";

void Print(const std::string& text) {
  host::StandardOutputWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Complain(const std::string& text) {
  host::ScreenWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The whole file, read through the host's file calls; 0 or the error number.
int ReadWholeFile(const char* name, std::string* bytes) {
  char host_name[host::kMaxHostName];
  int error = host::ResolveName(name, host_name, sizeof host_name);
  host::FileHandle handle;
  if (error == 0) error = host::OpenForReading(host_name, &handle);
  if (error != 0) return error;
  host::FileKind kind;
  uint64_t size;
  error = host::Describe(handle, &kind, &size);
  if (error == 0 && kind == host::FileKind::kDirectory) error = host::kAccessDenied;
  uint8_t block[64 * 1024];
  for (size_t got = 1; error == 0 && got > 0;) {
    error = host::ReadBytes(handle, block, sizeof block, &got);
    bytes->append(reinterpret_cast<const char*>(block), got);
  }
  host::CloseFile(handle);
  return error;
}

bool ColourWanted() {
  const char* no_color = host::LookUpEnvironment("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  const char* term = host::LookUpEnvironment("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
  return host::StandardOutputShowsColour();
}

}  // namespace

int main(int argc, char** argv) {
  const char* arguments[host::kMaxArguments] = {};
  int count = host::CommandLineArguments(argc, argv, arguments);
  host::ScreenOpen();
  std::string mode = count == 2 ? arguments[0] : "";
  if (count == 1 && std::strcmp(arguments[0], "--help") == 0) return Print(kHelp), 0;
  if (count == 1 && std::strcmp(arguments[0], "--version") == 0) {
    return Print("kvz-xfer-view 2.0\n"), 0;
  }
  bool usage_ok = count == 1 || (count == 2 && (mode == "--plain" || mode == "--html"));
  if (!usage_ok || arguments[count - 1][0] == '-') {
    Complain("Usage: kvz-xfer-view [--plain | --html] FILE (--help tells more)\n");
    return 2;
  }
  const char* name = arguments[count - 1];
  std::string bytes;
  if (int error = ReadWholeFile(name, &bytes); error != 0) {
    Complain(std::string("kvz-xfer-view: ") + name + ": " + ErrorMeaning(error) + "\n");
    return 1;
  }
  std::vector<DisplayLine> lines = ParseDisplayFile(bytes);
  if (mode == "--html") {
    Print(RenderHtml(lines, name));
  } else if (mode == "--plain" || !ColourWanted()) {
    Print(RenderPlain(lines));
  } else {
    Print(RenderForTerminal(lines));
  }
  return 0;
}
