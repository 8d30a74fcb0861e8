#pragma once

#include <string>
#include <vector>

#include "web/board_feed.h"
#include "web/web_settings.h"

/// What stays as it was after a publication, and why: its caller words it.
struct PublishFailure {
  enum class Step {
    kReadList,   ///< the list cannot be read, so the page stays as it was
    kWritePage,  ///< the page cannot be written
    kMakeFeed,   ///< the feed cannot be made: `reason` says why
    kWriteFeed,  ///< the feed cannot be written
  };
  Step step;
  int error = 0;       ///< the error number, for every step but kMakeFeed
  std::string reason;  ///< for kMakeFeed, in words
};

/// What one publication made of the board's page and feed.
struct Publication {
  std::string feed;                       ///< the feed's text, where it was made
  std::vector<PublishFailure> failures;   ///< each of the page and the feed that stays
  std::vector<std::string> dir_problems;  ///< each DIR file that could not be read, in words
};

/// What the step makes: the page and the feed that `settings` name, the feed's file alone, or
/// the feed's text alone, written nowhere (to be printed).
enum class Publish { kPageAndFeed, kFeedFile, kFeedText };

/// Makes the board's page from the list in `base_dir`, and its feed from `log` (the transfer
/// log's name as the build found it on line 46), each where `settings` name it, and but for
/// kFeedText replaces each as the list is replaced: a reader gets the old file or the new
/// one, whole, and one that cannot be written stays as it was. `reading` says how the log is
/// read (board_feed.h).
Publication PublishBoard(const std::string& base_dir, const std::string& log,
                         const WebSettings& settings, Publish what,
                         const FeedReading& reading = FeedReading());
