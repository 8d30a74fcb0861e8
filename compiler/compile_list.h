#pragma once

class ReplacedFile;
class TextReader;
struct Settings;

/// Loads the newest log entries and fills them into "kvz-xfer.pcb", writing "xfers.pcb";
/// `input` reads the log and then the template, `list` writes the list. False, with the
/// failure shown and `*exit_code` set, when the run ends before the list is in place.
bool CompileList(TextReader& input, ReplacedFile& list, const Settings& settings, int* exit_code);
