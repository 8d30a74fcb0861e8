#pragma once

#include <string>
#include <vector>

#include "web/newest_transfers.h"
#include "web/web_settings.h"

/// The feed's own id: FEED_ID, else a UUID made from what names the board (BOARDNAME, else
/// PAGE_TITLE, else the fallback title), never from where the board or the feed is.
std::string FeedId(const WebSettings& settings);

/// How a making of the feed reads the log.
struct FeedReading {
  LogMemory* memory = nullptr;  ///< the watcher's, kept between builds; or none
  bool log_unchanged = false;   ///< only a DIR file changed: take the last read's transfers
};

/// Makes the Atom feed of the board into `feed`: the newest transfers of `log`, the name
/// line 46 gives ("" where it gives none), as `settings` choose them, its title the page's,
/// its author SYSOPNAME (else BOARDNAME, else the title); an upload that one of the DIR files
/// of `settings` lists has its description and size, from the first that lists it. An
/// entry's id is made from the feed's id and its log line, so that it stays the same wherever
/// the feed is served and wherever the board is. With `reading.memory`, the log is read on
/// from where the last feed's read stopped, where it plainly grew since. False, with the
/// reason in words in `problem`, when the log cannot be read; a DIR file that cannot be read
/// leaves its files without descriptions, said in words in `dir_problems`.
bool MakeBoardFeed(const std::string& log, const WebSettings& settings, const FeedReading& reading,
                   std::string* feed, std::string* problem, std::vector<std::string>* dir_problems);
