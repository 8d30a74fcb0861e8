#pragma once

#include <string>
#include <vector>

#include "display/board_text.h"
#include "display/render.h"

/// What the board publishes beside the list, as a settings file or the environment gives
/// it: the page for the public and the Atom feed. Texts are UTF-8; files are host paths.
struct WebSettings {
  std::string page;                    ///< PAGE=: the page's host path; "" for none
  std::string feed;                    ///< FEED=: the feed's host path; "" for none
  std::vector<std::string> dir_files;  ///< DIR_FILES=: the board's DIR files, DOS or host names
  bool feed_downloads = false;         ///< FEED_KINDS=all; else uploads only
  int feed_entries = 50;               ///< FEED_ENTRIES=: how many entries at most
  std::string board_name;  ///< BOARDNAME=: the @BOARDNAME@ macro, and what names the board
  std::string sysop_name;  ///< SYSOPNAME=: the @SYSOPNAME@ macro, and the feed's author
  std::string page_title;  ///< PAGE_TITLE=: the title of both, before BOARDNAME
  std::string page_url;    ///< PAGE_URL=: where the page is served, or ""
  std::string feed_url;    ///< FEED_URL=: where the feed is served, or ""
  std::string feed_id;     ///< FEED_ID=: the feed's own id, or "" for one from the board
  TextEncoding encoding = TextEncoding::kAuto;  ///< BOARD_ENCODING=: how the board's text reads
};

/// The encoding a setting's value names ("auto", "cp437", "utf-8", in any case); false for
/// a value that names none.
bool EncodingNamed(const std::string& name, TextEncoding* encoding);

/// The title of the page and of the feed where neither PAGE_TITLE nor BOARDNAME is set.
extern const char kFallbackTitle[];

/// The most entries a feed may hold.
constexpr int kMostFeedEntries = 500;

/// True for the name of a setting above.
bool IsWebSetting(const std::string& name);

/// What is wrong with `value` for the setting `name`, in words, or "" (also for a name that
/// is no setting of these).
std::string WebSettingProblem(const std::string& name, const std::string& value);

/// The settings as the environment holds them: each that is wrong, in words, goes to
/// `problems` and keeps its default.
WebSettings WebSettingsFromEnvironment(std::vector<std::string>* problems);

/// The title of the page and of the feed: PAGE_TITLE, else BOARDNAME, else `fallback`.
std::string TitleOf(const WebSettings& settings, const std::string& fallback = kFallbackTitle);

/// The page for the public's values: the information macros, the title, the feed's address
/// and the time now.
PublicPage PublicPageOf(const WebSettings& settings,
                        const std::string& fallback_title = kFallbackTitle);
