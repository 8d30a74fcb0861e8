/*
 * Loads the newest lines of a log into a fixed table and hands out its entries and their fields.
 * LoadEntryTable sets `loaded` before it reads, because both loaders take it as the number of
 * lines to keep, and then picks the loader by whether the log can seek.
 */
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
bool LoadFromStream(TextReader& log, EntryTable& table, int* exit_code) {
  long lines = 0;
  for (bool at_end = false;;) {
    if (!CheckIo(log.AtEnd(&at_end), log, kReadLogLine, exit_code)) return false;
    if (at_end) break;
    // The divisor is never 0 here, as LoadEntryTable calls no loader for 0 slots.
    Entry& slot = table.slots[lines % table.loaded];
    if (!CheckIo(log.ReadLineInto(slot), log, kReadLogLine, exit_code)) return false;
    ++lines;
  }
  // Five lines in 3 slots leave 4, 5, 3; the oldest is at 5 % 3 = 2, and rotating there gives 3,
  // 4, 5. Up to 3 lines are in order already.
  if (lines > table.loaded) {
    std::rotate(table.slots, table.slots + lines % table.loaded, table.slots + table.loaded);
  }
  return true;
}

// A file: find the start of its last lines from the end, then read only those.
bool LoadFromFile(TextReader& log, EntryTable& table, int* exit_code) {
  if (!CheckIo(log.SeekToLastLines(table.loaded), log, kFindLastLines, exit_code)) return false;
  for (int slot = 0; slot < table.loaded; ++slot) {
    if (!CheckIo(log.ReadLineInto(table.slots[slot]), log, kReadLogLine, exit_code)) return false;
  }
  return true;
}

}  // namespace

const Entry& EntryAt(const EntryTable& table, long slot) {
  // Static, so that the returned reference outlives the call.
  static const Entry kEmpty;
  return slot >= 1 && slot <= table.loaded ? table.slots[slot - 1] : kEmpty;
}

int SlotsFor(int entry_count) { return std::clamp(entry_count, 0, EntryTable::kSlots); }

bool LoadEntryTable(EntryTable& table, TextReader& log, const Settings& settings, int* exit_code) {
  if (log.OpenRead(settings.LogPath) != 0) {
    *exit_code = ErrorAbort(String255("ERROR: \"DOWNLOAD.TXT\" not found (used path/file: ") +
                            settings.LogPath + "), aborting ...\r\n");
    return false;
  }
  table.loaded = SlotsFor(settings.EntryCount);
  bool loaded = table.loaded == 0 ? true
                : log.Seekable()  ? LoadFromFile(log, table, exit_code)
                                  : LoadFromStream(log, table, exit_code);
  return loaded && CheckIo(log.Close(), log, kCloseLog, exit_code);
}

String255 ExtractField(const String255& entry, int n) {
  String255 field = entry;
  // Each pass drops the text up to the next comma: "a,b,c" with `n` = 5 becomes "b,c", then "c",
  // and stays so once no comma is left.
  for (int skipped = 1; skipped < n; ++skipped) {
    int comma = Pos(kComma, field);
    if (comma != 0) field = Copy(field, comma + 1, 255);
  }
  int comma = Pos(kComma, field);
  if (comma != 0) field = Copy(field, 1, comma - 1);
  return field;
}
