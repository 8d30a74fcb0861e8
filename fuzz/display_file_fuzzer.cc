// Reads arbitrary bytes as a display file, as the viewer does with any file a sysop names,
// and checks what the reader promises: lines end at CR and the text at a Ctrl-Z, so no piece
// holds either; no piece brings bytes that the file did not hold; a macro keeps its @ signs.
// Then renders the public web page of it, with the same bytes as the board's name, and
// checks that the page is UTF-8 and that no byte of either became markup.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display_file.h"
#include "display/render.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "display file reader: %s\n", what);
  std::abort();
}

// True when `text` is UTF-8 as a browser reads it: no overlong form, no surrogate.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    auto byte = [&](size_t k) { return k < text.size() ? static_cast<uint8_t>(text[k]) : 0; };
    uint8_t lead = byte(i);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0) return false;
    uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = code << 6 | (byte(i + k) & 0x3F);
    }
    constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// In the page's screen and title, every "<" opens one of our own tags and every "&" one of
// our entities.
void CheckNoMarkupFromText(const std::string& page) {
  size_t title = page.find("<title>") + 7, title_end = page.find("</title>");
  Check(page.find('<', title) == title_end, "markup in the title");
  size_t at = page.find("<div class=\"screen\">"), end = page.find("<p class=\"made\">");
  Check(at != std::string::npos && end != std::string::npos && at < end, "no screen");
  for (; at < end; ++at) {
    auto begins = [&](const char* text) { return page.compare(at, std::strlen(text), text) == 0; };
    if (page[at] == '<') {
      Check(begins("<div class=\"line\">") || begins("<div class=\"screen\">") ||
                begins("</div>") || begins("<span style=\"") || begins("</span>"),
            "markup from the text");
    }
    if (page[at] == '&') Check(begins("&lt;") || begins("&gt;") || begins("&amp;"), "an entity");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<DisplayLine> lines = ParseDisplayFile(bytes);
  size_t carriage_returns = 0;
  for (char c : bytes) carriage_returns += c == '\r';
  Check(lines.size() <= carriage_returns + 1, "more lines than line ends");
  size_t shown = 0;
  for (const DisplayLine& line : lines) {
    for (const Piece& piece : line) {
      shown += piece.bytes.size();
      Check(piece.bytes.find('\r') == std::string::npos, "a CR inside a line");
      Check(piece.bytes.find('\x1a') == std::string::npos, "a Ctrl-Z inside the text");
      if (piece.kind == Piece::Kind::kMacro) {
        Check(piece.bytes.size() >= 2 && piece.bytes.front() == '@' && piece.bytes.back() == '@',
              "a macro without its @ signs");
      }
    }
  }
  Check(shown <= size, "more bytes than the file holds");
  PublicPage page;
  page.information["BOARDNAME"] = bytes;
  page.title = bytes;
  std::string html = RenderPublicHtml(lines, page);
  Check(IsUtf8(html), "a page that is no UTF-8");
  CheckNoMarkupFromText(html);
  return 0;
}
