#pragma once

#include <string>

#include "web/newest_transfers.h"
#include "web/web_settings.h"

/// The feed's own id: FEED_ID, else a UUID made from what names the board (BOARDNAME, else
/// PAGE_TITLE, else the fallback title), never from where the board or the feed is.
std::string FeedId(const WebSettings& settings);

/// Makes the Atom feed of the board into `feed`: the newest transfers of `log`, the name
/// line 46 gives ("" where it gives none), as `settings` choose them, its title the page's,
/// its author SYSOPNAME (else BOARDNAME, else the title). An entry's id is made from the
/// feed's id and its log line, so that it stays the same wherever the feed is served and
/// wherever the board is. With `memory`, the log is read on from where the last feed's read
/// stopped, where it plainly grew since. False, with the reason in words in `problem`, when
/// the log cannot be read.
bool MakeBoardFeed(const std::string& log, const WebSettings& settings, std::string* feed,
                   std::string* problem, LogMemory* memory = nullptr);
