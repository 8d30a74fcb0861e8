#include "compiler/expansion.h"

#include <climits>

const BoundedString<10> MacroTable[kMacroCount] = {
    "%DIR%", "%USER%", "%DATE%", "%TIME%", "%FILE%", "%P%", "%DONTKNOW%",
};

String255 ShownAsText(const String255& text) {
  uint8_t bytes[255];
  size_t length = static_cast<size_t>(text.Length());
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = text.Bytes()[i];
    bytes[i] = (c == '@' || c < 32 || c == 127) ? '?' : c;
  }
  String255 shown;
  shown.Assign(bytes, length);
  return shown;
}

namespace {

const String255 kUploadMarker = "(U)";

// What occurrence `macro` (0 for "%DIR%") shows for `entry`. The labels are the sysop's
// own; a field is the callers' text and is shown as text only.
String255 Replacement(int macro, const Entry& entry, const DirectionLabels& labels) {
  if (macro == 0) return ExtractField(entry, 1) == kUploadMarker ? labels.upload : labels.download;
  return ShownAsText(ExtractField(entry, macro + 1));
}

// The line with the `length` bytes at `position` replaced by `text`, truncated at 255.
String255 Splice(const String255& line, int position, int length, const String255& text) {
  return Copy(line, 1, position - 1) + text + Copy(line, position + length, 255);
}

// Replaces the leftmost occurrence of `macro`; false when there is none.
bool ReplaceFirst(String255& line, const BoundedString<10>& macro, const String255& text) {
  int position = Pos(macro, line);
  if (position == 0) return false;
  line = Splice(line, position, macro.Length(), text);
  return true;
}

// Past the loaded entries every occurrence gets the same text, so the line alone decides
// what comes next: either the macro runs out, or the lines come round in a cycle, which the
// rules would follow for ever. Brent's method finds the cycle in constant memory; the line
// kept is the first one of the cycle, the first line that would be produced twice.
void ReplaceWithFixedText(String255& line, const BoundedString<10>& macro, const String255& text) {
  const String255 start = line;
  String255 tortoise = line;
  long power = 1;
  long cycle = 1;
  if (!ReplaceFirst(line, macro, text)) return;
  while (!(line == tortoise)) {
    if (power == cycle) {
      tortoise = line;
      power *= 2;
      cycle = 0;
    }
    if (!ReplaceFirst(line, macro, text)) return;
    ++cycle;
  }
  String255 ahead = start;
  for (long step = 0; step < cycle; ++step) ReplaceFirst(ahead, macro, text);
  line = start;
  while (!(line == ahead)) {
    ReplaceFirst(line, macro, text);
    ReplaceFirst(ahead, macro, text);
  }
}

}  // namespace

void ExpandLine(String255& line, const EntryTable& table, const DirectionLabels& labels,
                MacroCounters& counters) {
  for (int macro = 0; macro < kMacroCount; ++macro) {
    long& counter = counters.next[macro];
    const BoundedString<10>& name = MacroTable[macro];
    int position;
    while (counter <= table.loaded && (position = Pos(name, line)) != 0) {
      line = Splice(line, position, name.Length(),
                    Replacement(macro, EntryAt(table, counter), labels));
      ++counter;
    }
    // Every later occurrence takes an empty entry; the counter's value no longer matters.
    if (counter > table.loaded) {
      ReplaceWithFixedText(line, name, Replacement(macro, EntryAt(table, counter), labels));
    }
  }
}
