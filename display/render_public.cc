#include <ctime>

#include "display/html_page.h"
#include "display/markup_text.h"
#include "display/render.h"
#include "display/utc_time.h"

// The page for the public: the screen drawn for the public, and what the page says of itself.
namespace {

std::string MadeAt(std::time_t made_at) {
  std::string machine = UtcTimeText(made_at);
  std::string shown = machine.substr(0, 10) + " " + machine.substr(11, 5) + " UTC";
  return "<p class=\"made\">Made <time datetime=\"" + machine + "\">" + shown + "</time></p>\n";
}

}  // namespace

std::string RenderPublicHtml(const Screen& screen, const PublicPage& page) {
  std::string title_html;
  AppendUtf8(title_html, page.title);
  std::string feed_link;
  if (!page.feed_url.empty()) {
    feed_link = "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" +
                AttributeText(page.title) + "\" href=\"" + UrlText(page.feed_url) + "\">\n";
  }
  return PageWithScreen(title_html, feed_link, screen) + MadeAt(page.made_at) +
         "</body>\n</html>\n";
}
