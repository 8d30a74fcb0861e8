#pragma once

#include "text/bounded_string.h"

/// A transfer log line as the list uses it: truncated at 120 bytes.
using Entry = BoundedString<120>;

/// The newest log lines, oldest first, in slots 1 to `loaded`.
struct EntryTable {
  static constexpr int kSlots = 100;
  Entry slots[kSlots];
  int loaded = 0;
};

/// The entry an occurrence with counter `slot` takes; an empty entry past the loaded ones.
const Entry& EntryAt(const EntryTable& table, long slot);

/// How many slots a count from the configuration file fills: 0 to 100.
int SlotsFor(int entry_count);

class TextReader;
struct Settings;

/// Loads the newest EntryCount lines of the transfer log at LogPath, read with `log`: false,
/// with the message shown and `*exit_code` set, when the run ends here.
bool LoadEntryTable(EntryTable& table, TextReader& log, const Settings& settings, int* exit_code);

/// Field `n` of a comma-separated entry, counting from 1; the last field when there are
/// fewer, field 1 for `n` of 1 or less. No trimming, no quoting.
String255 ExtractField(const String255& entry, int n);
