#pragma once

#include <string>

#include "display/page_settings.h"
#include "watch/feed_settings.h"

/// Makes the Atom feed of the board at `base_dir` into `feed`: the newest transfers of `log`,
/// the name line 46 of the file PCBDAT gives ("" where it gives none), as `settings` choose them,
/// its title and author from `page` (PAGE_TITLE, BOARDNAME, SYSOPNAME) or the board folder's name.
/// Its id is FEED_URL (a page setting, as the page names the feed), else one that stays the same
/// for the board's folder on this host; an entry's stays the same for its log line. False, with the
/// reason in words in `problem`, when the log cannot be read.
bool MakeBoardFeed(const std::string& base_dir, const std::string& log,
                   const FeedSettings& settings, const PageSettings& page, std::string* feed,
                   std::string* problem);
