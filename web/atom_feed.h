#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "display/board_text.h"
#include "web/dir_file.h"
#include "web/transfer_line.h"

/// What a feed says of itself; texts in UTF-8.
struct FeedHead {
  std::string title;
  std::string author;
  std::string id;                               ///< an IRI that stays the same for the feed
  std::string self_url;                         ///< where the feed is served, or ""
  std::string page_url;                         ///< the page of the list, or ""
  std::time_t made_at = 0;                      ///< the feed's time while it has no entry
  TextEncoding encoding = TextEncoding::kAuto;  ///< how the log's fields read
};

/// One entry of the feed.
struct FeedEntry {
  std::string id;  ///< an IRI that stays the same for its log line
  Transfer transfer;
  const DirListing* listing = nullptr;  ///< what a DIR file says of the file, or none
};

/// The time of a transfer as the board's clock gave it, in the host's time zone with its
/// offset: "2026-12-22T18:30:00-05:00" (RFC 3339, four digits of year); in UTC, "Z", where
/// the host cannot say the offset in whole minutes.
std::string FeedTime(const Transfer& transfer);
/// The same with `make_time` as the host's mktime. Where it cannot place the time (-1), the
/// time is still the board's local one, with the offset the host has now.
std::string FeedTimeWith(const Transfer& transfer, std::time_t (*make_time)(std::tm*));

/// The Atom 1.0 feed (RFC 4287) of `entries`, newest first: an entry's title names the file,
/// upload or download, and the caller; its summary, where a DIR file lists the file, its
/// description a line each and its size; its content the protocol, the rate and the errors.
/// Each of the log's fields, and each line of a description, is UTF-8 or code page 437 by the rule
/// of display/board_text.h, and becomes UTF-8 with control bytes and every other code point XML
/// forbids as U+FFFD, so that no caller's text is anything but text.
std::string RenderAtomFeed(const FeedHead& head, const std::vector<FeedEntry>& entries);
