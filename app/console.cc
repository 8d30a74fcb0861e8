/*
 * Passes console output on to the host's screen, turning each CR LF pair inside a text into a
 * screen line break.
 */
#include "app/console.h"

#include "host/screen.h"

void ConsoleSetUp() { host::ScreenOpen(); }

void SetForeground(ConsoleColour colour) { host::ScreenSetForeground(colour); }

void Write(const String255& text) {
  const uint8_t* bytes = text.Bytes();
  int start = 0;
  int length = text.Length();
  // Stops one byte early so that bytes[i + 1] stays in range; a lone CR or LF goes out unchanged.
  // "AB\r\nC" writes two bytes, breaks the line, then writes one.
  for (int i = 0; i + 1 < length; ++i) {
    if (bytes[i] != '\r' || bytes[i + 1] != '\n') continue;
    host::ScreenWrite(bytes + start, static_cast<size_t>(i - start));
    host::ScreenNewLine();
    start = i + 2;
    ++i;
  }
  host::ScreenWrite(bytes + start, static_cast<size_t>(length - start));
}

void WriteLine(const String255& text) {
  Write(text);
  WriteLineEnd();
}

void WriteLineEnd() { host::ScreenNewLine(); }

void ConsoleClose() { host::ScreenClose(); }
