/*
 * Loads the newest log entries into a table, then copies the template to the list line by line,
 * expanding each line from that table. One reader serves both inputs in turn, so LoadEntryTable
 * has to close the log before the template is opened.
 */
#include "compiler/compile_list.h"

#include "compiler/entry_table.h"
#include "compiler/expansion.h"
#include "settings/run_inputs.h"
#include "settings/settings.h"
#include "text/replaced_file.h"
#include "text/text_reader.h"

namespace {

constexpr IoSite kOpenTemplate = {0x0004, 0x0010, nullptr};
constexpr IoSite kOpenList = {0x0004, 0x0018, nullptr};
constexpr IoSite kReadTemplate = {0x0004, 0x0020, nullptr};
constexpr IoSite kWriteList = {0x0004, 0x0028, nullptr};
constexpr IoSite kCloseTemplate = {0x0004, 0x0030, nullptr};
constexpr IoSite kCloseList = {0x0004, 0x0038, nullptr};

}  // namespace

void CompileList(TextReader& input, ReplacedFile& list) {
  // Static, which keeps the 100 entries of 120 bytes off the stack.
  static EntryTable table;
  LoadEntryTable(table, input);
  const DirectionLabels labels = {run_settings.DownloadLabel, run_settings.UploadLabel};
  CheckIo(input.OpenRead(run_settings.BaseDir + run_inputs::kTemplateName), input, kOpenTemplate);
  CheckIo(list.OpenWrite(run_settings.BaseDir + kListName), list, kOpenList);
  // One set of counters serves the whole template, not one per line.
  MacroCounters counters;
  String255 line;
  for (bool at_end = false;;) {
    CheckIo(input.AtEnd(&at_end), input, kReadTemplate);
    // Tested before each read, so an empty template writes no lines.
    if (at_end) break;
    CheckIo(input.ReadLineInto(line), input, kReadTemplate);
    ExpandLine(line, table, labels, counters);
    CheckIo(list.WriteLine(line), list, kWriteList);
  }
  CheckIo(input.Close(), input, kCloseTemplate);
  CheckIo(list.Close(), list, kCloseList);
}
