#pragma once

#include <string>

#include "display/render.h"

/// The information macros a page for the public can fill in, each from the setting (or
/// environment variable) of its name: BOARDNAME and SYSOPNAME.
extern const char* const kPageInformationMacros[2];

/// The public page's values from the environment, as the watcher's settings file sets it:
/// the information macros, the title from PAGE_TITLE (else BOARDNAME, else
/// `fallback_title`), and the time now.
PublicPage PublicPageFromEnvironment(const std::string& fallback_title);
