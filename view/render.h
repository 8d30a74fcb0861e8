#pragma once

#include <string>
#include <vector>

#include "view/display_file.h"

/// What a caller with ANSI sees, for a terminal: UTF-8 text in the 16 PC colours (a
/// blinking background shown as the bright one), the board's macros in inverse video,
/// cursor movements passed on; the terminal's own colours at the end.
std::string RenderForTerminal(const std::vector<DisplayLine>& lines);

/// What a caller without ANSI sees: the text alone, in UTF-8, one LF per line.
std::string RenderPlain(const std::vector<DisplayLine>& lines);

/// One self-contained web page: the text in the 16 VGA colours, monospace on black, 80
/// columns wide, the macros marked.
std::string RenderHtml(const std::vector<DisplayLine>& lines, const std::string& title);
