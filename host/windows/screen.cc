/*
 * Writes the program's messages to standard error, coloured when that is a console, and gives
 * standard output a separate path. ScreenOpen has to come first: it finds the handle and decides
 * about colour, and the other screen functions go by what it stored. Until then colour is off and
 * the handle is invalid.
 */
#include "host/screen.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

HANDLE screen = INVALID_HANDLE_VALUE;
bool is_console = false;
bool colour_wanted = false;
WORD original_attributes = 7;

void WriteAll(HANDLE handle, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    DWORD written = 0;
    // WriteFile may take fewer bytes than asked, so the loop sends the rest; an error or no
    // progress drops it silently.
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0)
      return;
    bytes += written;
    count -= written;
  }
}

}  // namespace

void ScreenOpen() {
  screen = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  CONSOLE_SCREEN_BUFFER_INFO info;
  is_console = GetConsoleMode(screen, &mode) && GetConsoleScreenBufferInfo(screen, &info);
  if (is_console) original_attributes = info.wAttributes;
  // An empty NO_COLOR counts as unset.
  const char* no_color = std::getenv("NO_COLOR");
  colour_wanted = is_console && (no_color == nullptr || *no_color == '\0');
}

bool ScreenIsTerminal() { return is_console; }

void ScreenSetForeground(int pc_colour) {
  // The console's own attributes: its background stays, the foreground is the PC colour.
  if (colour_wanted) {
    // With original attributes 0x17 and colour 12 this sets 0x10 | 0x0C = 0x1C.
    SetConsoleTextAttribute(screen,
                            static_cast<WORD>((original_attributes & 0xF0) | (pc_colour & 0x0F)));
  }
}

void ScreenWrite(const uint8_t* bytes, size_t count) { WriteAll(screen, bytes, count); }

void ScreenNewLine() { WriteAll(screen, reinterpret_cast<const uint8_t*>("\r\n"), 2); }

void ScreenClose() { ScreenCloseFromSignal(); }

void ScreenCloseFromSignal() {
  if (colour_wanted) SetConsoleTextAttribute(screen, original_attributes);
}

bool StandardOutputShowsColour() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  // This fails when the output is a file or a pipe, and the console settings below are then left
  // alone.
  if (!GetConsoleMode(output, &mode)) return false;
  if (!SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  return SetConsoleOutputCP(CP_UTF8) != 0;
}

void StandardOutputWrite(const uint8_t* bytes, size_t count) {
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, count);
}

}  // namespace host
