/*
 * Turns the command line into one of four outputs for a display file: terminal colours, plain
 * text, a web page or a public web page. Arguments are checked before the file is read, and the
 * file is read whole before anything is drawn. Three of the outputs are rendered from the same
 * `Screen`; the public page is made from the raw bytes and the environment's settings instead.
 * Results go to standard output, while complaints take the screen route.
 */
#include <cstring>
#include <string>

#include "display/render.h"
#include "display/screen_reader.h"
#include "display/whole_file.h"
#include "host/command_line.h"
#include "host/environment.h"
#include "host/screen.h"
#include "text/io_stop.h"
#include "web/public_page.h"

namespace {

const char kHelp[] =
    "Usage: kvz-xfer-view [--encoding ENCODING] [--plain | --html [--public]] FILE\n"
    "Shows a display file (such as xfers.pcb or its template) as the board's callers see it:\n"
    "drawn on a screen of 80 by 25 by its @X codes, the board's screen codes and ANSI.\n"
    "  (none)   on a terminal: the screen in colour, the board's other @-macros in inverse\n"
    "           video; elsewhere, or with NO_COLOR set, the same as --plain\n"
    "  --plain  the screen's rows as text alone, in UTF-8\n"
    "  --html   one self-contained web page of the screen on standard output\n"
    "  --html --public  the page for a web site: the board's macros vanish, but for\n"
    "           BOARDNAME and SYSOPNAME, filled in from the environment variables of those\n"
    "           names; the title from PAGE_TITLE (else BOARDNAME); the time it was made;\n"
    "           with FEED_URL, a link in its head to the board's feed there\n"
    "  --encoding cp437 | utf-8 | auto  how the file's text reads; auto (the default)\n"
    "           reads a line that is valid UTF-8 with a character above ASCII as UTF-8,\n"
    "           any other as code page 437\n"
    "Exit codes: 0 shown, 1 the file cannot be read, 2 wrong usage. See kvz-xfer-view(1).\n";

void Print(const std::string& text) {
  host::StandardOutputWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Complain(const std::string& text) {
  host::ScreenWrite(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// An empty NO_COLOR counts as not set. A TERM of "dumb" rules colour out, and a missing TERM
// leaves the decision to the host.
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
  // Recognised only as the sole argument; with a file name after it, "--help" is taken as an
  // unknown mode and ends with code 2.
  if (count == 1 && std::strcmp(arguments[0], "--help") == 0) return Print(kHelp), 0;
  if (count == 1 && std::strcmp(arguments[0], "--version") == 0) {
    return Print("kvz-xfer-view 2.0\n"), 0;
  }
  TextEncoding encoding = TextEncoding::kAuto;
  int first = 0;
  bool encoding_ok = true;
  // Accepted only in front of the other options, since `first` then skips both words. With nothing
  // after them, `count > first` fails and the usage is shown.
  if (count >= 2 && std::strcmp(arguments[0], "--encoding") == 0) {
    encoding_ok = EncodingNamed(arguments[1], &encoding);
    first = 2;
  }
  std::string mode;
  // Joins everything between the encoding and the file name with single spaces, so the modes can
  // be compared as whole strings. "--html --public" matches, while "--public --html" does not.
  for (int i = first; i + 1 < count; ++i) mode += std::string(i == first ? "" : " ") + arguments[i];
  bool usage_ok =
      count > first && encoding_ok &&
      (mode.empty() || mode == "--plain" || mode == "--html" || mode == "--html --public");
  // The order matters: with no arguments `usage_ok` is false and `arguments[count - 1]` is not
  // evaluated. A file whose name starts with "-" has to be given with a folder, as in "./-x".
  if (!usage_ok || arguments[count - 1][0] == '-') {
    Complain(
        "Usage: kvz-xfer-view [--encoding ENCODING] [--plain | --html [--public]] FILE "
        "(--help tells more)\n");
    return 2;
  }
  const char* name = arguments[count - 1];
  std::string bytes;
  if (int error = ReadWholeFile(name, &bytes); error != 0) {
    Complain(std::string("kvz-xfer-view: ") + name + ": " + ErrorMeaning(error) + "\n");
    return 1;
  }
  if (mode == "--html --public") {
    std::string shown_name = name;  // the file's own name: no host folders on a public page
    // Without a separator `find_last_of` gives npos, and npos + 1 wraps to 0, which keeps the
    // whole name. "C:\PCB\xfers.pcb" becomes "xfers.pcb".
    shown_name = shown_name.substr(shown_name.find_last_of("/\\:") + 1);
    // A page of any display file: titled by its own name where the settings give no title.
    std::vector<std::string> ignored;
    WebSettings settings = WebSettingsFromEnvironment(&ignored);
    // The command line decides the encoding, whatever the environment's settings held.
    settings.encoding = encoding;
    Print(PublicPageHtml(bytes, settings, shown_name));
    return 0;
  }
  Screen screen = ReadOntoScreen(bytes, encoding, MacroView());
  if (mode == "--html") {
    Print(RenderHtml(screen, name));
  } else if (mode == "--plain" || !ColourWanted()) {
    // With no mode given this is also the fallback where colour is not wanted.
    Print(RenderPlain(screen));
  } else {
    Print(RenderForTerminal(screen));
  }
  return 0;
}
