#pragma once

#include <string>

#include "text/console.h"
#include "web/web_settings.h"

/// Writes text on the screen (standard error) in a PC colour, then goes back to the normal one.
/// The run's console (text/console.h) writes bounded lines; the watcher's can be longer.
void ShowOnConsole(const std::string& text, ConsoleColour colour = kColourNormal);

/// Watches the files a run of kvz-xfer reads for `base_dir` and runs kvz-xfer once at the
/// start and again shortly after each change, until a stop is requested; after each build
/// that succeeds, publishes the board's page and feed that `web` names. Gives the exit code.
int WatchBoard(const std::string& base_dir, const WebSettings& web);
