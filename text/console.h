#pragma once

#include "text/bounded_string.h"

/// Foreground colours of the PC text palette that the program uses.
enum ConsoleColour { kColourNormal = 7, kColourError = 12 };

/// Prepares the screen; writes nothing.
void ConsoleSetUp();
/// Shows the following text in `colour`.
void SetForeground(ConsoleColour colour);
/// Writes text at the cursor; a CR LF pair in it ends the line the host's way.
void Write(const String255& text);
/// Writes text, then ends the line.
void WriteLine(const String255& text);
/// Ends the current line.
void WriteLineEnd();
/// Leaves the screen in its normal colours.
void ConsoleClose();
