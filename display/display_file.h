#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/board_text.h"

/// A piece of a display file's line, as the board shows it.
struct Piece {
  enum class Kind {
    kText,       ///< bytes shown as they are (code page 437)
    kAttribute,  ///< from here on, `attribute` (background high nibble, foreground low)
    kMacro,      ///< one of the board's @-macros, `bytes` with its @ signs
    kCursor,     ///< an ANSI cursor movement, `bytes` the whole sequence
  };
  Kind kind = Kind::kText;
  std::string bytes;
  uint8_t attribute = 0x07;
  bool utf8 = false;  ///< `bytes` are UTF-8; else code page 437
};

/// One line of a display file.
using DisplayLine = std::vector<Piece>;

/// The attribute a display starts in: light grey on black.
constexpr uint8_t kStartAttribute = 0x07;

/// Splits a display file into lines by the DOS rules (CR or CR LF ends a line, a Ctrl-Z
/// ends the text) and each line into pieces: "@X" and two upper-case hex digits set the
/// attribute ("@X00" saves it, "@XFF" restores the saved one), ANSI colour sequences set it
/// too, "@NAME@" is a macro, ANSI cursor movements stay sequences; every other byte,
/// other ANSI sequences included, is text. Each line is UTF-8 or code page 437 as
/// `encoding` says; by the rule of board_text.h where it says kAuto, with the file's other
/// lines as the context of a line that is UTF-8 only by chance: that line is UTF-8 only
/// where another line is UTF-8 and none is code page 437.
std::vector<DisplayLine> ParseDisplayFile(const std::string& bytes,
                                          TextEncoding encoding = TextEncoding::kAuto);
