#pragma once

#include <string>
#include <string_view>

/// A transfer as a line of the board's log tells it; the texts are the log's bytes (code
/// page 437 or UTF-8, display/board_text.h).
struct Transfer {
  bool upload = false;   ///< "(U)"; else "(D)", a download
  std::string caller;    ///< the caller's name
  std::string file;      ///< the file's name
  std::string protocol;  ///< the protocol's letter
  std::string errors;    ///< the number of transfer errors
  std::string rate;      ///< characters per second, or a word such as "External"
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;  ///< when, by the board's clock
};

/// What a line begins with when it tells a transfer: 'U', 'D', or 0 for neither. Inline, as
/// the feed's pass over a log asks it of every line.
inline char TransferKind(std::string_view line) {
  if (line.size() < 4 || line[0] != '(' || line[2] != ')' || line[3] != ',') return 0;
  return line[1] == 'U' || line[1] == 'D' ? line[1] : 0;
}

/// True for a line that ReadTransfer reads as a transfer; quicker, as it keeps nothing.
bool IsTransfer(std::string_view line);

/// Reads a log line of eight comma-separated fields ("(U),JOHN DOE,08-14-96,21:05,GAME.ZIP,
/// Z,0,1150"). False for a line that tells no transfer: fewer fields, neither "(U)" nor "(D)"
/// first, or a date or time that is none. A two-digit year is 1980 to 2079, as DOS's clock
/// counts from 1980; "19YY" and four digits are the year as written, 1980 to 2107 (DOS's
/// clock): a line of another year tells no transfer. Unlike the list, which counts every
/// field from the start, the fields after the caller's name are counted from the end, so that
/// a name holding a comma stays whole.
bool ReadTransfer(std::string_view line, Transfer* transfer);
