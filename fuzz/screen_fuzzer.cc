// Draws arbitrary bytes on a caller's screen, as the viewer does with any file a sysop names,
// for the sysop and for the public, and checks what the views promise: the terminal's text
// holds no escape byte but our own colour sequences and no other control than LF; the plain
// text no control but LF; the page is UTF-8 and no byte of the file became markup; the
// screen keeps no more rows than its history's bound, and no view grows past its rows.
// The first byte chooses the encoding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/render.h"
#include "display/screen_reader.h"

namespace {

void Check(bool condition, const char* what, const std::string& text) {
  if (condition) return;
  std::fprintf(stderr, "screen: %s\n%s\n", what, text.c_str());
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

// The length of the colour sequence we write at `at` ("\x1b[0;7;93;44m", "\x1b[0m"), or 0.
size_t OurSequenceAt(const std::string& text, size_t at) {
  if (text.compare(at, 4, "\x1b[0m") == 0) return 4;
  if (text.compare(at, 4, "\x1b[0;") != 0) return 0;
  size_t end = text.find('m', at);
  if (end == std::string::npos) return 0;
  std::string inside = text.substr(at + 4, end - at - 4);
  if (inside.compare(0, 2, "7;") == 0) inside.erase(0, 2);
  size_t semicolon = inside.find(';');
  if (semicolon == std::string::npos) return 0;
  int fg = std::atoi(inside.c_str()), bg = std::atoi(inside.c_str() + semicolon + 1);
  bool fg_ok = (fg >= 30 && fg <= 37) || (fg >= 90 && fg <= 97);
  bool bg_ok = (bg >= 40 && bg <= 47) || (bg >= 100 && bg <= 107);
  return fg_ok && bg_ok && inside.find_first_not_of("0123456789;") == std::string::npos
             ? end + 1 - at
             : 0;
}

void CheckTerminal(const std::string& text) {
  for (size_t at = 0; at < text.size(); ++at) {
    auto byte = static_cast<uint8_t>(text[at]);
    if (byte == 0x1b) {
      size_t length = OurSequenceAt(text, at);
      Check(length > 0, "an escape byte the view did not write", text.substr(at, 16));
      at += length - 1;
    } else {
      Check(byte >= 0x20 || byte == '\n', "a control byte in the terminal's text", text);
    }
  }
  Check(IsUtf8(text), "a terminal's text that is no UTF-8", text);
}

// In the page's screen and title, every "<" opens one of our own tags and every "&" one of
// our entities.
void CheckNoMarkupFromText(const std::string& page) {
  size_t title = page.find("<title>") + 7, title_end = page.find("</title>");
  Check(page.find('<', title) == title_end, "markup in the title", page);
  size_t at = page.find("<div class=\"screen\">"), end = page.find("<p class=\"made\">");
  Check(at != std::string::npos && end != std::string::npos && at < end, "no screen", page);
  for (; at < end; ++at) {
    auto begins = [&](const char* text) { return page.compare(at, std::strlen(text), text) == 0; };
    if (page[at] == '<') {
      Check(begins("<div class=\"row\">") || begins("<div class=\"screen\">") || begins("</div>") ||
                begins("<span style=\"") || begins("<span class=\"") || begins("</span>"),
            "markup from the text", page.substr(at, 40));
    }
    if (page[at] == '&')
      Check(begins("&lt;") || begins("&gt;") || begins("&amp;"), "an entity", page.substr(at, 8));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TextEncoding encoding = data[0] % 3 == 0   ? TextEncoding::kAuto
                          : data[0] % 3 == 1 ? TextEncoding::kCp437
                                             : TextEncoding::kUtf8;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  Screen sysop = ReadOntoScreen(bytes, encoding, MacroView());
  size_t rows = sysop.RowCount();
  Check(rows <= kHistoryRows + kScreenRows, "more rows than the history's bound", bytes);
  std::string terminal = RenderForTerminal(sysop);
  CheckTerminal(terminal);
  // A cell is at most 4 bytes of text and a colour sequence of 14; a row ends in 5.
  Check(terminal.size() <= rows * (kScreenColumns * 18 + 5), "a terminal view past its rows",
        terminal);
  std::string plain = RenderPlain(sysop);
  for (char c : plain)
    Check(static_cast<uint8_t>(c) >= 0x20 || c == '\n', "a control byte in the plain text", plain);
  Check(IsUtf8(plain), "a plain text that is no UTF-8", plain);
  Check(IsUtf8(RenderHtml(sysop, bytes)), "a sysop's page that is no UTF-8", bytes);

  MacroView public_view{false, {{"BOARDNAME", bytes}}};
  PublicPage page;
  page.information = public_view.values;
  page.title = bytes;
  std::string html = RenderPublicHtml(ReadOntoScreen(bytes, encoding, public_view), page);
  Check(IsUtf8(html), "a page that is no UTF-8", html);
  CheckNoMarkupFromText(html);
  return 0;
}
