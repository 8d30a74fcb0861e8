#pragma once

class TextFile;

/// The list's name in BaseDir.
constexpr char kListName[] = "xfers.pcb";

/// Loads the newest log entries and fills them into "kvz-xfer.pcb", writing "xfers.pcb";
/// `input` reads the log and then the template, `list` writes the list.
void CompileList(TextFile& input, TextFile& list);
