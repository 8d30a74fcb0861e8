#pragma once

#include <string>

/// The settings of the board's feed, as a settings file or the environment gives them.
struct FeedSettings {
  std::string file;        ///< FEED=: the feed's host path; "" for no feed
  bool downloads = false;  ///< FEED_KINDS=all; else uploads only
  int entries = 50;        ///< FEED_ENTRIES=: how many entries at most
  std::string page_url;    ///< PAGE_URL=: where the page is served, or ""
};

/// The most entries a feed may hold.
constexpr int kMostFeedEntries = 500;

/// What is wrong with `value` for the setting `name`, in words, or "" (also for a name that
/// is no setting of the feed's).
std::string FeedSettingProblem(const std::string& name, const std::string& value);

/// The feed's settings as the environment holds them; what is wrong with one of them goes
/// to `problem`, else "".
FeedSettings FeedSettingsFromEnvironment(std::string* problem);
