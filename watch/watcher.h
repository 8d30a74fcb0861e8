#pragma once

#include <string>

#include "display/page_settings.h"
#include "text/console.h"

/// Writes text on the screen (standard error) in a PC colour, then goes back to the normal one.
void ShowOnConsole(const std::string& text, ConsoleColour colour = kColourNormal);

/// Watches the files a run of kvz-xfer reads for `base_dir` and runs kvz-xfer once at the
/// start and again shortly after each change, until a stop is requested; after each build
/// that succeeds, writes the list as a web page for the public to `page`, unless it is empty,
/// filled in from `page_settings`. Gives the exit code.
int WatchBoard(const std::string& base_dir, const std::string& page,
               const PageSettings& page_settings);
