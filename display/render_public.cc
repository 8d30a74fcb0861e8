#include <cstdint>
#include <ctime>

#include "display/html_page.h"
#include "display/macro_parts.h"
#include "display/render.h"

// The page for the public: the board's information macros filled in, the rest gone.
namespace {

// `value` truncated or filled with blanks to `width` characters (UTF-8 ones); as it is for -1.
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

std::string RenderPublicHtml(const std::vector<DisplayLine>& lines, const PublicPage& page) {
  std::string title_html;
  int ignored = 0;
  AppendUtf8(title_html, page.title, ignored);
  std::string feed_link;
  if (!page.feed_url.empty()) {
    feed_link = "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" +
                AttributeText(page.title) + "\" href=\"" + UrlText(page.feed_url) + "\">\n";
  }
  std::string out = PageStart(title_html, feed_link);
  AppendScreen(out, lines, [&](const Piece& macro, uint8_t attribute, int& column) {
    auto value = page.information.find(MacroName(macro.bytes));
    if (value == page.information.end()) return;
    AppendSpan(out, attribute, false);
    AppendUtf8(out, FitToWidth(value->second, MacroWidth(macro.bytes)), column);
    out += "</span>";
  });
  return out + MadeAt(page.made_at) + "</body>\n</html>\n";
}
