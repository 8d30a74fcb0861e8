/*
 * Turns parsed display lines into one string, as coloured terminal output, plain text or a web
 * page. The three renderers walk the same pieces and pass text and macros to one helper, which
 * converts each byte from CP437 and expands tabs against a column that restarts on each line. In
 * the two coloured forms the current attribute lives outside the line loop, so a colour set on one
 * line holds on the next until another attribute piece changes it.
 */
#include "view/render.h"

#include "view/cp437.h"

namespace {

constexpr int kTabWidth = 8;
// ANSI colour numbers in PC order (PC 1 is blue, ANSI 1 is red).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Indexed straight by a four-bit PC colour, so unlike the ANSI numbers these need no reordering: 1
// is blue and 4 is red.
const char* const kVgaColours[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Appends the text's characters in UTF-8, tabs as blanks to the next stop; with `html`,
// the characters HTML gives a meaning are written as entities.
void AppendText(std::string& out, const std::string& bytes, int& column, bool html) {
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\t') {
      // A tab gives at least one blank: from column 3 it adds five and stops at 8, from column 8
      // it adds eight and stops at 16.
      do out += ' ';
      while (++column % kTabWidth != 0);
      continue;
    }
    ++column;
    if (html && c == '<')
      out += "&lt;";
    else if (html && c == '>')
      out += "&gt;";
    else if (html && c == '&')
      out += "&amp;";
    else
      out += Cp437ToUtf8(byte);
  }
}

std::string Sgr(uint8_t attribute) {
  int foreground = attribute & 0x0F, background = attribute >> 4;
  // Bit 3 of either half selects the bright range. Attribute 0x1E has foreground 14, giving 90 + 3
  // = 93, and background 1, giving 40 + 4 = 44.
  int fg = (foreground & 8 ? 90 : 30) + kPcToAnsi[foreground & 7];
  int bg = (background & 8 ? 100 : 40) + kPcToAnsi[background & 7];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

std::string HtmlStyle(uint8_t attribute, bool inverse) {
  const char* foreground = kVgaColours[attribute & 0x0F];
  const char* background = kVgaColours[attribute >> 4];
  if (inverse) std::swap(foreground, background);
  return std::string("color:") + foreground + ";background:" + background;
}

}  // namespace

std::string RenderForTerminal(const std::vector<DisplayLine>& lines) {
  std::string out;
  uint8_t attribute = kStartAttribute;
  for (const DisplayLine& line : lines) {
    // The previous line ended with a reset, so the attribute in force has to be sent again.
    out += Sgr(attribute);
    int column = 0;
    for (const Piece& piece : line) {
      switch (piece.kind) {
        case Piece::Kind::kText:
          AppendText(out, piece.bytes, column, false);
          break;
        case Piece::Kind::kAttribute:
          attribute = piece.attribute;
          out += Sgr(attribute);
          break;
        case Piece::Kind::kMacro:
          // Inverse is switched on and off by itself (7 and 27), so the colours need no resending
          // after the macro.
          out += "\x1b[7m";
          AppendText(out, piece.bytes, column, false);
          out += "\x1b[27m";
          break;
        case Piece::Kind::kCursor:
          // Passed through unconverted and without touching the column, so later tabs are still
          // measured by the text alone.
          out += piece.bytes;
          break;
      }
    }
    // The terminal's own colours at each line end, so that no colour runs to the edge.
    out += "\x1b[0m\n";
  }
  return out;
}

std::string RenderPlain(const std::vector<DisplayLine>& lines) {
  std::string out;
  for (const DisplayLine& line : lines) {
    int column = 0;
    for (const Piece& piece : line) {
      if (piece.kind == Piece::Kind::kText || piece.kind == Piece::Kind::kMacro) {
        AppendText(out, piece.bytes, column, false);
      }
    }
    out += '\n';
  }
  return out;
}

std::string RenderHtml(const std::vector<DisplayLine>& lines, const std::string& title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n<title>";
  int ignored = 0;
  AppendText(out, title, ignored, true);
  out +=
      "</title>\n<style>\n"
      "body { margin: 0; background: #000000; }\n"
      ".screen { display: inline-block; width: 80ch; overflow: hidden; padding: 8px; "
      "background: #000000; font-family: monospace; font-size: 16px; line-height: 16px; }\n"
      ".line { white-space: pre; height: 16px; }\n"
      ".macro { outline: 1px dotted #ffffff; outline-offset: -1px; }\n"
      "</style>\n</head>\n<body>\n<div class=\"screen\">\n";
  uint8_t attribute = kStartAttribute;
  for (const DisplayLine& line : lines) {
    out += "<div class=\"line\">";
    int column = 0;
    for (const Piece& piece : line) {
      if (piece.kind == Piece::Kind::kAttribute) attribute = piece.attribute;
      // Attribute pieces stop here once noted; cursor pieces add nothing to the page and are
      // dropped.
      if (piece.kind != Piece::Kind::kText && piece.kind != Piece::Kind::kMacro) continue;
      bool macro = piece.kind == Piece::Kind::kMacro;
      out += std::string("<span") + (macro ? " class=\"macro\"" : "") + " style=\"" +
             HtmlStyle(attribute, macro) + "\">";
      AppendText(out, piece.bytes, column, true);
      out += "</span>";
    }
    out += "</div>\n";
  }
  return out + "</div>\n</body>\n</html>\n";
}
