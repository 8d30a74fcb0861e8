#pragma once

#include <string>

#include "display/page_settings.h"
#include "text/console.h"
#include "watch/feed_settings.h"

/// Writes text on the screen (standard error) in a PC colour, then goes back to the normal one.
void ShowOnConsole(const std::string& text, ConsoleColour colour = kColourNormal);

/// What the watcher keeps for the board's web site besides the list.
struct WebFiles {
  std::string page;            ///< the page's host path, or "" for none
  PageSettings page_settings;  ///< what fills the page in, and the feed's title and author
  FeedSettings feed;           ///< the feed, where its `file` is set
};

/// Watches the files a run of kvz-xfer reads for `base_dir` and runs kvz-xfer once at the
/// start and again shortly after each change, until a stop is requested; after each build
/// that succeeds, writes the list as a web page for the public and the board's feed, each
/// that `web` names. Gives the exit code.
int WatchBoard(const std::string& base_dir, const WebFiles& web);
