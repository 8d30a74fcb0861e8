/*
 * Reads the display bytes onto a screen whose macros see only the page's public information, then
 * renders that screen as HTML.
 */
#include "web/public_page.h"

#include "display/render.h"
#include "display/screen_reader.h"

std::string PublicPageHtml(const std::string& bytes, const WebSettings& settings,
                           const std::string& fallback_title) {
  PublicPage page = PublicPageOf(settings, fallback_title);
  MacroView public_view{false, page.information};
  return RenderPublicHtml(ReadOntoScreen(bytes, settings.encoding, public_view), page);
}
