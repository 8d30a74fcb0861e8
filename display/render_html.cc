#include "display/html_page.h"
#include "display/render.h"

namespace {

const char* const kVgaColours[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

std::string HtmlStyle(uint8_t attribute, bool inverse) {
  const char* foreground = kVgaColours[attribute & 0x0F];
  const char* background = kVgaColours[attribute >> 4];
  if (inverse) std::swap(foreground, background);
  return std::string("color:") + foreground + ";background:" + background;
}

}  // namespace

std::string PageStart(const std::string& title_html, const std::string& head_html) {
  // 80 columns of a monospace font are 48.2 em: on a screen narrower than 80 columns of
  // 16 px the font shrinks, so that a phone shows whole lines as a caller's screen would.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n<title>" +
         title_html + "</title>\n" + head_html +
         "<style>\n"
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

std::string RenderHtml(const std::vector<DisplayLine>& lines, const std::string& title) {
  std::string title_html;
  int ignored = 0;
  AppendText(title_html, title, ignored, true);
  std::string out = PageStart(title_html);
  AppendScreen(out, lines, [&out](const Piece& macro, uint8_t attribute, int& column) {
    AppendSpan(out, attribute, true);
    AppendText(out, macro.bytes, column, true, macro.utf8);
    out += "</span>";
  });
  return out + "</body>\n</html>\n";
}
