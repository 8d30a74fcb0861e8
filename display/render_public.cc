#include <ctime>

#include "display/html_page.h"
#include "display/render.h"
#include "display/screen_text.h"

// The page for the public: the screen drawn for the public, and what the page says of itself.
namespace {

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

std::string RenderPublicHtml(const Screen& screen, const PublicPage& page) {
  std::string title_html;
  int ignored = 0;
  AppendUtf8(title_html, page.title, ignored);
  std::string feed_link;
  if (!page.feed_url.empty()) {
    feed_link = "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" +
                AttributeText(page.title) + "\" href=\"" + UrlText(page.feed_url) + "\">\n";
  }
  return PageWithScreen(title_html, feed_link, screen) + MadeAt(page.made_at) +
         "</body>\n</html>\n";
}
