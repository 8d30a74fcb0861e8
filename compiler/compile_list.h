#pragma once

class TextFile;

/// Loads the newest log entries and fills them into "kvz-xfer.pcb", writing "xfers.pcb";
/// `input` reads the log and then the template, `list` writes the list.
void CompileList(TextFile& input, TextFile& list);
