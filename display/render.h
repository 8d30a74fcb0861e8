#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "display/display_file.h"

/// What a caller with ANSI sees, for a terminal: UTF-8 text in the 16 PC colours (a
/// blinking background shown as the bright one), the board's macros in inverse video,
/// cursor movements passed on; the terminal's own colours at the end.
std::string RenderForTerminal(const std::vector<DisplayLine>& lines);

/// What a caller without ANSI sees: the text alone, in UTF-8, one LF per line.
std::string RenderPlain(const std::vector<DisplayLine>& lines);

/// One self-contained web page for the sysop: the text in the 16 VGA colours, monospace on
/// black, 80 columns wide (narrower on a small screen), the macros marked.
std::string RenderHtml(const std::vector<DisplayLine>& lines, const std::string& title);

/// What a page for the public shows besides the display file itself.
struct PublicPage {
  /// Values of the board's information macros by name ("BOARDNAME"), in UTF-8.
  std::map<std::string, std::string> information;
  std::string title;        ///< the page's title, in UTF-8
  std::string feed_url;     ///< where the board's feed is served, named in the head; or ""
  std::time_t made_at = 0;  ///< when the page was made
};

/// The same page for anyone to read: the board's information macros take their values from
/// `page`, and every other macro (clearing, pausing, hanging up) vanishes, as a visitor has
/// no board to act on; it names the time it was made, in UTC, and the board's feed where
/// `page` has one.
std::string RenderPublicHtml(const std::vector<DisplayLine>& lines, const PublicPage& page);
