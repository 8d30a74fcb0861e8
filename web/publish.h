#pragma once

#include <string>

#include "web/web_settings.h"

/// What one publication made of the board's page and feed.
struct Publication {
  std::string feed;          ///< the feed's text, where it was made
  std::string feed_problem;  ///< why the feed could not be made, in words; "" when it was
  std::string failures;      ///< a line for each of the page and the feed that stays as it was
};

/// What the step writes: everything `settings` name, or the feed alone, to be printed.
enum class Publish { kPageAndFeed, kFeedOnly };

/// Makes the board's page from the list in `base_dir`, and its feed from `log` (the transfer
/// log's name as the build found it on line 46), each where `settings` name it, and with
/// kPageAndFeed replaces each as the list is replaced: a reader gets the old file or the new
/// one, whole, and one that cannot be written stays as it was.
Publication PublishBoard(const std::string& base_dir, const std::string& log,
                         const WebSettings& settings, Publish what);
