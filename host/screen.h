#pragma once

#include <cstddef>
#include <cstdint>

// The host's screen (standard error) and standard output.
namespace host {

/// Prepares the screen; decides once whether colour is shown.
void ScreenOpen();
/// True when the screen is a terminal, which acts on control bytes.
bool ScreenIsTerminal();
/// Shows later text in a colour of the PC text palette (7 normal, 12 light red).
void ScreenSetForeground(int pc_colour);
/// Writes bytes to the screen; a screen that is gone is ignored.
void ScreenWrite(const uint8_t* bytes, size_t count);
/// Ends a line on the screen the host's way.
void ScreenNewLine();
/// Leaves the screen in the colours it had when the program started.
void ScreenClose();
/// The same as ScreenClose, safe inside a signal handler.
void ScreenCloseFromSignal();
/// True when standard output is a terminal that shows ANSI colour sequences and UTF-8; on
/// Windows this switches the console to both.
bool StandardOutputShowsColour();
/// Writes bytes to standard output, which carries only the run-time error report.
void StandardOutputWrite(const uint8_t* bytes, size_t count);

}  // namespace host
