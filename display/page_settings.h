#pragma once

#include <string>

#include "display/render.h"

/// The public page's values from the environment, as the watcher's settings file sets it:
/// the information macros BOARDNAME and SYSOPNAME from the variables of their names, the title from
/// PAGE_TITLE (else BOARDNAME, else `fallback_title`), and the time now.
PublicPage PublicPageFromEnvironment(const std::string& fallback_title);
