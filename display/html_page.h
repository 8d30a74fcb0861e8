#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/display_file.h"
#include "display/screen_text.h"

// What the sysop's page and the public's page share: the page around the screen, and the
// screen's lines in their colours.

/// The page up to its screen, with `title_html` (written as HTML already) as its title and
/// `head_html` (the same) added to its head.
std::string PageStart(const std::string& title_html, const std::string& head_html = "");
/// Opens a span in the colours of `attribute` (swapped, and marked, for a macro).
void AppendSpan(std::string& out, uint8_t attribute, bool macro);

/// The lines of the screen; `show_macro` appends what a macro piece shows, in its attribute.
template <typename ShowMacro>
void AppendScreen(std::string& out, const std::vector<DisplayLine>& lines, ShowMacro show_macro) {
  uint8_t attribute = kStartAttribute;
  for (const DisplayLine& line : lines) {
    out += "<div class=\"line\">";
    int column = 0;
    for (const Piece& piece : line) {
      if (piece.kind == Piece::Kind::kAttribute) attribute = piece.attribute;
      if (piece.kind == Piece::Kind::kMacro) show_macro(piece, attribute, column);
      if (piece.kind != Piece::Kind::kText) continue;
      AppendSpan(out, attribute, false);
      AppendText(out, piece.bytes, column, true, piece.utf8);
      out += "</span>";
    }
    out += "</div>\n";
  }
  out += "</div>\n";
}
