#pragma once

#include <ctime>
#include <map>
#include <string>

#include "display/screen.h"

// The views of a caller's screen, each drawn from its cells: the rows that were written,
// each up to its last cell that shows something.

/// What a caller with ANSI sees, for a terminal: each row in UTF-8 in the 16 PC colours (a
/// blinking background shown as the bright one), in our own colour sequences and never the
/// file's, the macros as written in inverse video; the terminal's own colours at each row's
/// end.
std::string RenderForTerminal(const Screen& screen);

/// What a caller without ANSI sees: the rows' text in UTF-8, without trailing blanks, one LF
/// a row.
std::string RenderPlain(const Screen& screen);

/// One self-contained web page for the sysop, titled by `title` (a host's name: UTF-8 where
/// it is, else code page 437): the screen as a grid of cells in the 16 VGA colours, each row
/// one cell high, box and block characters drawn by the page itself, the macros marked.
std::string RenderHtml(const Screen& screen, const std::string& title);

/// What a page for the public shows besides the display file itself.
struct PublicPage {
  /// Values of the board's information macros by name ("BOARDNAME"), in UTF-8.
  std::map<std::string, std::string> information;
  std::string title;        ///< the page's title, in UTF-8
  std::string feed_url;     ///< where the board's feed is served, named in the head; or ""
  std::time_t made_at = 0;  ///< when the page was made
};

/// The same page for anyone to read, of a screen drawn for the public (its information
/// macros filled in from `page`, the rest gone); it names the time it was made, in UTC, and
/// the board's feed where `page` has one.
std::string RenderPublicHtml(const Screen& screen, const PublicPage& page);
