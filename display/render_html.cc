#include <set>

#include "display/board_text.h"
#include "display/cell_glyphs.h"
#include "display/html_page.h"
#include "display/markup_text.h"
#include "display/render.h"

namespace {

const char* const kVgaColours[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

const char* Foreground(const Cell& cell) {
  return kVgaColours[cell.marked ? cell.attribute >> 4 : cell.attribute & 0x0F];
}
const char* Background(const Cell& cell) {
  return kVgaColours[cell.marked ? cell.attribute & 0x0F : cell.attribute >> 4];
}

// Whether two neighbouring cells go in one span.
bool SameRun(const Cell& a, const Cell& b) {
  GlyphKind kind = GlyphKindOf(a.character);
  if (kind != GlyphKindOf(b.character) || a.attribute != b.attribute || a.marked != b.marked)
    return false;
  return kind == GlyphKind::kText || (kind == GlyphKind::kBlock && a.character == b.character);
}

void AppendCharacter(std::string& out, char32_t character) {
  const char* entity = character < 0x80 ? Entity(static_cast<char>(character)) : nullptr;
  if (entity != nullptr)
    out += entity;
  else
    AppendCodePoint(out, character);
}

// The span of the cells from `first` to `end` of one run.
void AppendRun(std::string& out, const Cell* first, const Cell* end, std::set<char32_t>& lines) {
  GlyphKind kind = GlyphKindOf(first->character);
  std::string colour = Foreground(*first), background = Background(*first);
  out += "<span";
  if (first->marked) out += " class=\"macro\"";
  if (kind == GlyphKind::kText) {
    out += " style=\"color:" + colour + ";background:" + background + "\">";
  } else if (kind == GlyphKind::kBlock) {
    out += " class=\"block\" style=\"width:" + std::to_string(end - first) + "ch;background:" +
           BlockBackground(first->character, colour.c_str(), background.c_str()) + "\">";
  } else {
    lines.insert(first->character);
    out += " class=\"lines " + LinesClass(first->character) + "\" style=\"color:" + colour +
           ";background-color:" + background + "\">";
  }
  for (const Cell* cell = first; cell != end; ++cell) AppendCharacter(out, cell->character);
  out += "</span>";
}

// The grid: a div a row, a span a run of cells alike.
std::string Grid(const Screen& screen, std::set<char32_t>& lines) {
  std::string out = "<div class=\"screen\">\n";
  for (size_t n = 0; n < screen.RowCount(); ++n) {
    const ScreenRow& row = screen.Row(n);
    const Cell* end = row.cells.data() + ShownLength(row);
    out += "<div class=\"row\">";
    // An empty row holds a blank, so that a reader of the page's text sees it as a line.
    if (end == row.cells.data()) out += " ";
    for (const Cell* first = row.cells.data(); first != end;) {
      const Cell* last = first + 1;
      while (last != end && SameRun(*first, *last)) ++last;
      AppendRun(out, first, last, lines);
      first = last;
    }
    out += "</div>\n";
  }
  return out + "</div>\n";
}

}  // namespace

std::string PageWithScreen(const std::string& title_html, const std::string& head_html,
                           const Screen& screen) {
  std::set<char32_t> lines;
  std::string grid = Grid(screen, lines);
  std::string line_rules;
  for (char32_t character : lines) line_rules += LinesRule(character);
  // 80 columns of a monospace font are 48.2 em: on a screen narrower than 80 columns of
  // 16 px the font shrinks, so that a phone shows whole rows as a caller's screen would.
  // Each row is a cell high, 1.25 em, which holds a font's letters whole; each span fills
  // its row, so that backgrounds meet with no gap.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n<title>" +
         title_html + "</title>\n" + head_html +
         "<style>\n"
         "body { margin: 0; background: #000000; }\n"
         ".screen { display: inline-block; width: 80ch; overflow: hidden; padding: 8px; "
         "background: #000000; font-family: monospace; "
         "font-size: min(16px, calc((100vw - 16px) / 49)); line-height: 1.25em; }\n"
         ".row { white-space: pre; height: 1.25em; }\n"
         ".row span { display: inline-block; height: 1.25em; vertical-align: top; }\n"
         ".block { color: transparent; overflow: hidden; }\n"
         ".lines { width: 1ch; overflow: hidden; text-indent: 1ch; }\n" +
         line_rules +
         ".macro { outline: 1px dotted #ffffff; outline-offset: -1px; }\n"
         ".made { margin: 0; padding: 0 8px 8px; color: #aaaaaa; font-family: monospace; "
         "font-size: min(12px, calc((100vw - 16px) / 49)); }\n"
         "</style>\n</head>\n<body>\n" +
         grid;
}

std::string RenderHtml(const Screen& screen, const std::string& title) {
  std::string title_html;
  bool utf8 = FieldIsUtf8(title, TextEncoding::kAuto);
  for (size_t at = 0; at < title.size();) {
    const char* entity = Entity(title[at]);
    if (entity != nullptr) {
      title_html += entity;
      ++at;
    } else {
      at += AppendBoardCharacter(title_html, title, at, utf8);
    }
  }
  return PageWithScreen(title_html, "", screen) + "</body>\n</html>\n";
}
