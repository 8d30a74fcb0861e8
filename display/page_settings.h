#pragma once

#include <map>
#include <string>

#include "display/render.h"

/// The page for the public's settings by name: the information macros BOARDNAME and
/// SYSOPNAME, and PAGE_TITLE; values in UTF-8.
using PageSettings = std::map<std::string, std::string>;

/// The page's settings as the environment holds them (the viewer's, or the watcher's once
/// its settings file is read).
PageSettings PageSettingsFromEnvironment();

/// The public page's values from its settings: the information macros, the title from
/// PAGE_TITLE (else BOARDNAME, else `fallback_title`), and the time now.
PublicPage PublicPageFrom(const PageSettings& settings, const std::string& fallback_title);
