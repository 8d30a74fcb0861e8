#pragma once

#include <map>
#include <string>

#include "display/render.h"

/// The page for the public's settings by name: the information macros BOARDNAME and
/// SYSOPNAME, PAGE_TITLE, and FEED_URL, where the board's feed is served; values in UTF-8.
using PageSettings = std::map<std::string, std::string>;

/// The setting `name`, or "" where it is not set.
std::string PageSetting(const PageSettings& settings, const char* name);

/// The page's settings as the environment holds them (the viewer's, or the watcher's once
/// its settings file is read).
PageSettings PageSettingsFromEnvironment();

/// The public page's values from its settings: the information macros, the title from
/// PAGE_TITLE (else BOARDNAME, else `fallback_title`), the feed's address, and the time now.
PublicPage PublicPageFrom(const PageSettings& settings, const std::string& fallback_title);
