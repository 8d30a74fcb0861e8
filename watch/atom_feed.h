#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "watch/transfer_line.h"

/// What a feed says of itself; texts in UTF-8.
struct FeedHead {
  std::string title;
  std::string author;
  std::string id;           ///< an IRI that stays the same for the feed
  std::string self_url;     ///< where the feed is served, or ""
  std::string page_url;     ///< the page of the list, or ""
  std::time_t made_at = 0;  ///< the feed's time while it has no entry
};

/// One entry of the feed.
struct FeedEntry {
  std::string id;  ///< an IRI that stays the same for its log line
  Transfer transfer;
};

/// The time of a transfer as the board's clock gave it, in the host's time zone with its
/// offset: "2026-12-22T18:30:00-05:00".
std::string FeedTime(const Transfer& transfer);

/// The Atom 1.0 feed (RFC 4287) of `entries`, newest first: an entry's title names the file,
/// upload or download, and the caller; its content the protocol, the rate and the errors.
/// The log's text is code page 437 and becomes UTF-8, with control bytes as "?", so that
/// no caller's text is anything but text.
std::string RenderAtomFeed(const FeedHead& head, const std::vector<FeedEntry>& entries);
