#pragma once

class ReplacedFile;
class TextReader;

/// The list's name in BaseDir.
constexpr char kListName[] = "xfers.pcb";

/// Loads the newest log entries and fills them into "kvz-xfer.pcb", writing "xfers.pcb";
/// `input` reads the log and then the template, `list` writes the list.
void CompileList(TextReader& input, ReplacedFile& list);
