#include "host/screen.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace host {
namespace {

// ANSI colour only on a real terminal, and never when NO_COLOR is set or TERM is "dumb".
bool colour_wanted = false;
bool is_terminal = false;
// The last colour sent, or -1 before any; the signal handler reads it.
volatile sig_atomic_t shown_colour = -1;

void WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

void WriteText(const char* text) {
  WriteAll(2, reinterpret_cast<const uint8_t*>(text), strlen(text));
}

bool DecideColour() {
  if (!is_terminal) return false;
  const char* no_color = getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  const char* term = getenv("TERM");
  return term == nullptr || strcmp(term, "dumb") != 0;
}

}  // namespace

void ScreenOpen() {
  is_terminal = isatty(2) != 0;
  colour_wanted = DecideColour();
}

bool ScreenIsTerminal() { return is_terminal; }

void ScreenSetForeground(int pc_colour) {
  if (!colour_wanted || shown_colour == pc_colour) return;
  // Colour 7 is the terminal's own foreground: a forced grey is unreadable on light themes.
  WriteText(pc_colour == 12 ? "\x1b[91m" : "\x1b[39m");
  shown_colour = pc_colour;
}

void ScreenWrite(const uint8_t* bytes, size_t count) { WriteAll(2, bytes, count); }

void ScreenNewLine() { WriteText("\n"); }

void ScreenClose() { ScreenCloseFromSignal(); }

void ScreenCloseFromSignal() {
  if (shown_colour != -1 && shown_colour != 7) WriteText("\x1b[39m");
  shown_colour = 7;
}

bool StandardOutputShowsColour() { return isatty(1) != 0; }

void StandardOutputWrite(const uint8_t* bytes, size_t count) { WriteAll(1, bytes, count); }

}  // namespace host
