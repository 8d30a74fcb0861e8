#include "text/console.h"

#include "host/screen.h"

namespace {

// A name in a message may hold any byte: on a terminal a control byte would act instead of
// being shown, so it is shown as "?". Elsewhere the bytes pass as they are.
void WriteShown(const uint8_t* bytes, size_t count) {
  if (!host::ScreenIsTerminal()) return host::ScreenWrite(bytes, count);
  uint8_t shown[255];
  for (size_t i = 0; i < count; ++i) shown[i] = bytes[i] < 32 || bytes[i] == 127 ? '?' : bytes[i];
  host::ScreenWrite(shown, count);
}

}  // namespace

void ConsoleSetUp() { host::ScreenOpen(); }

void SetForeground(ConsoleColour colour) { host::ScreenSetForeground(colour); }

void Write(const String255& text) {
  const uint8_t* bytes = text.Bytes();
  int start = 0;
  int length = text.Length();
  for (int i = 0; i + 1 < length; ++i) {
    if (bytes[i] != '\r' || bytes[i + 1] != '\n') continue;
    WriteShown(bytes + start, static_cast<size_t>(i - start));
    host::ScreenNewLine();
    start = i + 2;
    ++i;
  }
  WriteShown(bytes + start, static_cast<size_t>(length - start));
}

void WriteLine(const String255& text) {
  Write(text);
  WriteLineEnd();
}

void WriteLineEnd() { host::ScreenNewLine(); }

void ConsoleClose() { host::ScreenClose(); }
