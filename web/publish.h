#pragma once

#include <string>

#include "web/newest_transfers.h"
#include "web/web_settings.h"

/// What one publication made of the board's page and feed.
struct Publication {
  std::string feed;          ///< the feed's text, where it was made
  std::string feed_problem;  ///< why the feed could not be made, in words; "" when it was
  std::string failures;      ///< a line for each of the page and the feed that stays as it was
};

/// What the step makes: the page and the feed that `settings` name, the feed's file alone, or
/// the feed's text alone, written nowhere (to be printed).
enum class Publish { kPageAndFeed, kFeedFile, kFeedText };

/// Makes the board's page from the list in `base_dir`, and its feed from `log` (the transfer
/// log's name as the build found it on line 46), each where `settings` name it, and but for
/// kFeedText replaces each as the list is replaced: a reader gets the old file or the new
/// one, whole, and one that cannot be written stays as it was. With `memory` (the watcher's,
/// kept between builds), the log is read on from where the last build's read stopped.
Publication PublishBoard(const std::string& base_dir, const std::string& log,
                         const WebSettings& settings, Publish what, LogMemory* memory = nullptr);
