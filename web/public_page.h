#pragma once

#include <string>

#include "web/web_settings.h"

/// The page for the public of the display file `bytes`: drawn on a screen of the public's
/// (the information macros filled in from `settings`, every other macro gone), read in the
/// board's encoding that `settings` give, titled by them or by `fallback_title`.
std::string PublicPageHtml(const std::string& bytes, const WebSettings& settings,
                           const std::string& fallback_title = kFallbackTitle);
