#include "display/page_settings.h"

#include "host/environment.h"

namespace {

// The information macros a page for the public fills in, each from the variable of its name.
const char* const kPageInformationMacros[] = {"BOARDNAME", "SYSOPNAME"};

std::string Setting(const char* name) {
  const char* value = host::LookUpEnvironmentText(name);
  return value == nullptr ? "" : value;
}

}  // namespace

PublicPage PublicPageFromEnvironment(const std::string& fallback_title) {
  PublicPage page;
  for (const char* name : kPageInformationMacros) {
    if (std::string value = Setting(name); !value.empty()) page.information[name] = value;
  }
  page.title = Setting("PAGE_TITLE");
  if (page.title.empty()) page.title = Setting("BOARDNAME");
  if (page.title.empty()) page.title = fallback_title;
  page.made_at = std::time(nullptr);
  return page;
}
