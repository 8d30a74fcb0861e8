#pragma once

#include <map>
#include <string>

#include "display/board_text.h"
#include "display/screen.h"

// What the board sends a caller, drawn on the caller's screen: a display file's text, the
// board's own codes as the board turns them into ANSI, and ANSI as BBS art uses it.

/// How the board's macros are shown to whoever looks.
struct MacroView {
  /// The sysop's view: the board's screen codes act as they do for a caller ("@CLS@" clears
  /// the screen and goes home, "@POS:nn@" goes to column nn, "@CLREOL@" erases to the row's
  /// end), and every other macro stands as written, its cells marked. Else the public's, who
  /// have no board to act on: the macros that `values` names are filled in, truncated or
  /// filled with blanks to the width they ask for ("@BOARDNAME:20@"), and every other takes
  /// no room and never acts.
  bool as_written = true;
  std::map<std::string, std::string> values;  ///< by name ("BOARDNAME"), in UTF-8
};

/// The screen after `bytes`, a display file: read by the DOS rules (CR or CR LF ends a
/// line, a Ctrl-Z ends the text), each line in UTF-8 or code page 437 as `encoding` says
/// (with kAuto, by the rule of board_text.h with the file's other lines as context).
///  - "@X" and two upper-case hex digits set the attribute ("@X00" saves it, "@XFF" brings
///    the saved one back), for everyone; the other codes and macros as `macros` says.
///  - ANSI: the cursor's moves (A B C D G H f), erases (J K), colours (m: bold as bright,
///    blink as a bright background) and its saved place (s u, ESC 7, ESC 8). Every other
///    sequence is read whole and does nothing.
///  - BS, TAB, LF and CR act, BEL is silent, other control bytes are their glyphs.
Screen ReadOntoScreen(const std::string& bytes, TextEncoding encoding, const MacroView& macros);
