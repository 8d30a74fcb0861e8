#pragma once

#include "compiler/entry_table.h"
#include "text/bounded_string.h"

/// The macros in the order they are searched; macro k shows field k of an entry.
constexpr int kMacroCount = 7;
extern const BoundedString<10> MacroTable[kMacroCount];

/// For each macro, the slot its next occurrence takes; all start at 1 and never wrap.
struct MacroCounters {
  long next[kMacroCount] = {1, 1, 1, 1, 1, 1, 1};
};

/// The two texts "%DIR%" shows.
struct DirectionLabels {
  String255 download;
  String255 upload;
};

/// `text` with every "@" and control byte (below 32, or 127) as "?", so that what callers
/// wrote can never act as one of the board's codes or a terminal's sequences.
String255 ShownAsText(const String255& text);

/// Replaces every macro occurrence in `line`, each taking the next entry of its macro.
/// A replacement that would bring its own macro back for ever stops at the first line the
/// replacing would produce a second time.
void ExpandLine(String255& line, const EntryTable& table, const DirectionLabels& labels,
                MacroCounters& counters);
