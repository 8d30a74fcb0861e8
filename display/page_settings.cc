#include "display/page_settings.h"

#include "host/environment.h"

const char* const kPageInformationMacros[2] = {"BOARDNAME", "SYSOPNAME"};

namespace {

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
