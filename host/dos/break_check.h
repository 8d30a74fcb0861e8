#pragma once

// Ctrl-C and Ctrl-Break on DOS. DOS looks for them only in character I/O (or in every call
// with BREAK=ON), and the program writes the screen through the BIOS, so the layer looks
// for itself at every file call and every write to the screen.
namespace host {

/// Ends the run with "^C" and code 255 when Ctrl-C or Ctrl-Break was pressed, unless
/// breaks are held; then it only notes the break.
void CheckBreak();
/// Puts a Ctrl-C into the keyboard buffer, as if it had been typed (the tests' way to press
/// it).
void TypeCtrlC();
/// Holds breaks off while the list is being moved into place; releasing acts on a noted one.
void HoldBreaks(bool hold);

}  // namespace host
