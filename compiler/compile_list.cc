/*
 * Loads the newest log lines into a table, then copies the template to the list line by line,
 * filling each line in from that table. One reader serves both inputs in turn, so the log has to
 * be loaded and closed before the template is opened. A step runs only when the one before it
 * succeeded.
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

// Fills the template's lines in, one at a time, into the list.
bool ExpandTemplate(TextReader& input, ReplacedFile& list, const EntryTable& table,
                    const DirectionLabels& labels, int* exit_code) {
  // The counters span the whole template, so a macro on a later line goes on with the entry after
  // the last one it took. Made anew for each line, they would start every line at entry 1 again.
  MacroCounters counters;
  String255 line;
  for (bool at_end = false;;) {
    if (!CheckIo(input.AtEnd(&at_end), input, kReadTemplate, exit_code)) return false;
    if (at_end) return true;
    if (!CheckIo(input.ReadLineInto(line), input, kReadTemplate, exit_code)) return false;
    ExpandLine(line, table, labels, counters);
    if (!CheckIo(list.WriteLine(line), list, kWriteList, exit_code)) return false;
  }
}

}  // namespace

bool CompileList(TextReader& input, ReplacedFile& list, const Settings& settings, int* exit_code) {
  static EntryTable table;
  if (!LoadEntryTable(table, input, settings, exit_code)) return false;
  const DirectionLabels labels = {settings.DownloadLabel, settings.UploadLabel};
  // The chain stops at the first failure, so a template that cannot be opened leaves the list
  // unopened.
  return CheckIo(input.OpenRead(settings.BaseDir + run_inputs::kTemplateName), input, kOpenTemplate,
                 exit_code) &&
         CheckIo(list.OpenWrite(settings.BaseDir + run_inputs::kListName), list, kOpenList,
                 exit_code) &&
         ExpandTemplate(input, list, table, labels, exit_code) &&
         CheckIo(input.Close(), input, kCloseTemplate, exit_code) &&
         CheckIo(list.Close(), list, kCloseList, exit_code);
}
