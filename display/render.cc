#include "display/render.h"

#include "display/cp437.h"

namespace {

constexpr int kTabWidth = 8;
// ANSI colour numbers in PC order (PC 1 is blue, ANSI 1 is red).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
const char* const kVgaColours[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// The entity a page writes for a character that HTML gives a meaning, or nullptr.
const char* Entity(char c) {
  return c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : nullptr;
}

// Appends the text's characters in UTF-8, tabs as blanks to the next stop; with `html`,
// the characters HTML gives a meaning are written as entities.
void AppendText(std::string& out, const std::string& bytes, int& column, bool html) {
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\t') {
      do out += ' ';
      while (++column % kTabWidth != 0);
      continue;
    }
    ++column;
    const char* entity = html ? Entity(c) : nullptr;
    out += entity != nullptr ? entity : Cp437ToUtf8(byte);
  }
}

std::string Sgr(uint8_t attribute) {
  int foreground = attribute & 0x0F, background = attribute >> 4;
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
          out += "\x1b[7m";
          AppendText(out, piece.bytes, column, false);
          out += "\x1b[27m";
          break;
        case Piece::Kind::kCursor:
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

namespace {

// Appends text from the host (a setting, in UTF-8) for a page: entities for markup, and
// U+FFFD for what is no UTF-8 and for control characters, so no byte passes unread.
void AppendUtf8(std::string& out, const std::string& text, int& column) {
  auto at = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 0; };
  for (size_t i = 0; i < text.size();) {
    uint8_t lead = at(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // The second byte's range rules out overlong forms, surrogates and code points past
    // U+10FFFF; the rest need only be continuation bytes.
    uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    bool valid = length > 0 && (length == 1 || (at(i + 1) >= low && at(i + 1) <= high));
    for (size_t k = 2; valid && k < length; ++k) valid = at(i + k) >= 0x80 && at(i + k) <= 0xBF;
    ++column;
    if (!valid || lead < 32 || lead == 127) {
      out += "\xEF\xBF\xBD";
      i += valid ? length : 1;
    } else if (const char* entity = Entity(text[i]); entity != nullptr) {
      out += entity;
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
}

// The page up to its screen, with `title_html` (written as HTML already) as its title.
std::string PageStart(const std::string& title_html) {
  // 80 columns of a monospace font are 48.2 em: on a screen narrower than 80 columns of
  // 16 px the font shrinks, so that a phone shows whole lines as a caller's screen would.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n<title>" +
         title_html +
         "</title>\n<style>\n"
         "body { margin: 0; background: #000000; }\n"
         ".screen { display: inline-block; width: 80ch; overflow: hidden; padding: 8px; "
         "background: #000000; font-family: monospace; "
         "font-size: min(16px, calc((100vw - 16px) / 49)); line-height: 1; }\n"
         ".line { white-space: pre; height: 1em; }\n"
         ".macro { outline: 1px dotted #ffffff; outline-offset: -1px; }\n"
         ".made { margin: 0; padding: 0 8px 8px; color: #aaaaaa; font-family: monospace; "
         "font-size: min(12px, calc((100vw - 16px) / 49)); }\n"
         "</style>\n</head>\n<body>\n<div class=\"screen\">\n";
}

void AppendSpan(std::string& out, uint8_t attribute, bool macro) {
  out += std::string("<span") + (macro ? " class=\"macro\"" : "") + " style=\"" +
         HtmlStyle(attribute, macro) + "\">";
}

// The lines of the screen; `show_macro` appends what a macro piece shows, in its attribute.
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
      AppendText(out, piece.bytes, column, true);
      out += "</span>";
    }
    out += "</div>\n";
  }
  out += "</div>\n";
}

// A macro's name without its @ signs and its parameter: "DELAY" of "@DELAY:20@".
std::string MacroName(const std::string& macro) {
  std::string inside = macro.substr(1, macro.size() - 2);
  return inside.substr(0, inside.find(':'));
}

// The width a macro asks for, as in "@BOARDNAME:30@", or -1 for none.
int MacroWidth(const std::string& macro) {
  size_t colon = macro.find(':');
  if (colon == std::string::npos || colon + 2 >= macro.size() || colon + 5 < macro.size())
    return -1;
  int width = 0;
  for (size_t i = colon + 1; i + 1 < macro.size(); ++i) {
    if (macro[i] < '0' || macro[i] > '9') return -1;
    width = width * 10 + (macro[i] - '0');
  }
  return width;
}

// `value` cut or filled with blanks to `width` characters (UTF-8 ones); as it is for -1.
std::string FitToWidth(const std::string& value, int width) {
  if (width < 0) return value;
  std::string out;
  int characters = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    bool starts_character = (static_cast<uint8_t>(value[i]) & 0xC0) != 0x80;
    if (starts_character && characters++ == width) break;
    out += value[i];
  }
  return out + std::string(characters < width ? width - characters : 0, ' ');
}

std::string MadeAt(std::time_t made_at) {
  char machine[32] = "", shown[32] = "";
  if (const std::tm* utc = std::gmtime(&made_at); utc != nullptr) {
    std::strftime(machine, sizeof machine, "%Y-%m-%dT%H:%M:%SZ", utc);
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M UTC", utc);
  }
  return std::string("<p class=\"made\">Made <time datetime=\"") + machine + "\">" + shown +
         "</time></p>\n";
}

}  // namespace

std::string RenderHtml(const std::vector<DisplayLine>& lines, const std::string& title) {
  std::string title_html;
  int ignored = 0;
  AppendText(title_html, title, ignored, true);
  std::string out = PageStart(title_html);
  AppendScreen(out, lines, [&out](const Piece& macro, uint8_t attribute, int& column) {
    AppendSpan(out, attribute, true);
    AppendText(out, macro.bytes, column, true);
    out += "</span>";
  });
  return out + "</body>\n</html>\n";
}

std::string RenderPublicHtml(const std::vector<DisplayLine>& lines, const PublicPage& page) {
  std::string title_html;
  int ignored = 0;
  AppendUtf8(title_html, page.title, ignored);
  std::string out = PageStart(title_html);
  AppendScreen(out, lines, [&](const Piece& macro, uint8_t attribute, int& column) {
    auto value = page.information.find(MacroName(macro.bytes));
    if (value == page.information.end()) return;
    AppendSpan(out, attribute, false);
    AppendUtf8(out, FitToWidth(value->second, MacroWidth(macro.bytes)), column);
    out += "</span>";
  });
  return out + MadeAt(page.made_at) + "</body>\n</html>\n";
}
