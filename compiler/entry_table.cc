#include "compiler/entry_table.h"

#include <algorithm>

#include "settings/settings.h"
#include "text/error_abort.h"
#include "text/text_reader.h"

namespace {

constexpr IoSite kFindLastLines = {0x0003, 0x0010, nullptr};
constexpr IoSite kReadLogLine = {0x0003, 0x0018, nullptr};
constexpr IoSite kCloseLog = {0x0003, 0x0020, nullptr};

const String255 kComma = ",";

// A log that can only be read once (a pipe): keep the newest lines in a ring, then turn it
// so that the oldest comes first.
void LoadFromStream(TextReader& log, EntryTable& table) {
  long lines = 0;
  for (bool at_end = false;;) {
    CheckIo(log.AtEnd(&at_end), log, kReadLogLine);
    if (at_end) break;
    CheckIo(log.ReadLineInto(table.slots[lines % table.loaded]), log, kReadLogLine);
    ++lines;
  }
  if (lines > table.loaded) {
    std::rotate(table.slots, table.slots + lines % table.loaded, table.slots + table.loaded);
  }
}

// A file: find the start of its last lines from the end, then read only those.
void LoadFromFile(TextReader& log, EntryTable& table) {
  CheckIo(log.SeekToLastLines(table.loaded), log, kFindLastLines);
  for (int slot = 0; slot < table.loaded; ++slot) {
    CheckIo(log.ReadLineInto(table.slots[slot]), log, kReadLogLine);
  }
}

}  // namespace

const Entry& EntryAt(const EntryTable& table, long slot) {
  static const Entry kEmpty;
  return slot >= 1 && slot <= table.loaded ? table.slots[slot - 1] : kEmpty;
}

int SlotsFor(int entry_count) { return std::clamp(entry_count, 0, EntryTable::kSlots); }

void LoadEntryTable(EntryTable& table, TextReader& log) {
  if (log.OpenRead(run_settings.LogPath) != 0) {
    ErrorAbort(String255("ERROR: \"DOWNLOAD.TXT\" not found (used path/file: ") +
               run_settings.LogPath + "), aborting ...\r\n");
  }
  table.loaded = SlotsFor(run_settings.EntryCount);
  if (table.loaded > 0 && log.Seekable()) LoadFromFile(log, table);
  if (table.loaded > 0 && !log.Seekable()) LoadFromStream(log, table);
  CheckIo(log.Close(), log, kCloseLog);
}

String255 ExtractField(const String255& entry, int n) {
  String255 field = entry;
  for (int skipped = 1; skipped < n; ++skipped) {
    int comma = Pos(kComma, field);
    if (comma != 0) field = Copy(field, comma + 1, 255);
  }
  int comma = Pos(kComma, field);
  if (comma != 0) field = Copy(field, 1, comma - 1);
  return field;
}
