/*
 * Collects the public page's settings from the environment into a map and builds a PublicPage from
 * such a map. The names listed here serve both steps, so a macro added to the array is read and
 * filled in alike.
 */
#include "display/page_settings.h"

#include "host/environment.h"

namespace {

// The information macros a page for the public fills in, each from the setting of its name.
const char* const kPageInformationMacros[] = {"BOARDNAME", "SYSOPNAME"};
const char kPageTitle[] = "PAGE_TITLE";
const char kFeedUrl[] = "FEED_URL";

}  // namespace

std::string PageSetting(const PageSettings& settings, const char* name) {
  auto found = settings.find(name);
  return found == settings.end() ? "" : found->second;
}

PageSettings PageSettingsFromEnvironment() {
  PageSettings settings;
  auto take = [&settings](const char* name) {
    // A name that is not set gets no entry, and PageSetting then reads it as "".
    if (const char* value = host::LookUpEnvironmentText(name); value != nullptr)
      settings[name] = value;
  };
  for (const char* name : kPageInformationMacros) take(name);
  take(kPageTitle);
  take(kFeedUrl);
  return settings;
}

PublicPage PublicPageFrom(const PageSettings& settings, const std::string& fallback_title) {
  PublicPage page;
  for (const char* name : kPageInformationMacros) {
    // An empty value counts as not set and is left out.
    if (std::string value = PageSetting(settings, name); !value.empty())
      page.information[name] = value;
  }
  page.title = PageSetting(settings, kPageTitle);
  // Each fallback applies only while the title is still empty, so a PAGE_TITLE set to "" also
  // gives way to BOARDNAME.
  if (page.title.empty()) page.title = PageSetting(settings, "BOARDNAME");
  if (page.title.empty()) page.title = fallback_title;
  page.feed_url = PageSetting(settings, kFeedUrl);
  page.made_at = std::time(nullptr);
  return page;
}
