/*
 * Turns a list of transfers into the text of an Atom feed. RenderAtomFeed writes the head, then
 * the entries in the order given; the log's fields pass through FromLog and the settings' texts
 * through AttributeText or UrlText, so each is escaped just where it enters the markup. FeedTime
 * has mktime find the zone's offset and prints the board's clock with it. Nothing is kept between
 * calls, but the times depend on the host's time zone.
 */
#include "web/atom_feed.h"

#include <cstdint>

#include "display/board_text.h"
#include "display/markup_text.h"
#include "display/utc_time.h"

namespace {

// A field of the log as XML text: markup and quotes as entities, controls (a tab too) as
// U+FFFD, the rest the board's characters in UTF-8.
std::string FromLog(const std::string& bytes, TextEncoding encoding) {
  bool utf8 = FieldIsUtf8(bytes, encoding);
  std::string out;
  for (size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<uint8_t>(bytes[at]);
    if (const char* entity = Entity(bytes[at]); entity != nullptr) {
      out += entity;
    } else if (byte == '"') {
      out += "&quot;";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendCodePoint(out, 0xFFFD);
    } else {
      // AppendBoardCharacter gives the number of bytes it used, which can be more than one, so
      // this branch moves `at` itself and skips the single step below.
      at += AppendBoardCharacter(out, bytes, at, utf8);
      continue;
    }
    ++at;
  }
  return out;
}

// Days from 1970-01-01 to a date of the Gregorian calendar.
long DaysSinceEpoch(long year, long month, long day) {
  // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969, era
  // 4, year_of_era 369, day_of_year 306 and day_of_era 135080, and 4 * 146097 + 135080 - 719468 is
  // 0.
  year -= month <= 2 ? 1 : 0;
  long era = (year >= 0 ? year : year - 399) / 400;
  long year_of_era = year - era * 400;
  long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Keeps the last two digits: 5 gives "05", 126 gives "26". A negative value would not come out as
// digits.
std::string TwoDigits(long value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// "YYYY-MM-DDTHH:MM:SS" of the clock's fields in `time`.
std::string ClockText(const std::tm& time) {
  return std::to_string(time.tm_year + 1900) + "-" + TwoDigits(time.tm_mon + 1) + "-" +
         TwoDigits(time.tm_mday) + "T" + TwoDigits(time.tm_hour) + ":" + TwoDigits(time.tm_min) +
         ":" + TwoDigits(time.tm_sec);
}

std::string EntryTitle(const Transfer& transfer, TextEncoding encoding) {
  return FromLog(transfer.file, encoding) +
         (transfer.upload ? ", uploaded by " : ", downloaded by ") +
         FromLog(transfer.caller, encoding);
}

std::string EntryContent(const Transfer& transfer, TextEncoding encoding) {
  // Only a field made wholly of digits gets the unit: "1650" reads "1650 cps", while "]]>" reads
  // "rate ]]>".
  bool rate_is_number =
      !transfer.rate.empty() && transfer.rate.find_first_not_of("0123456789") == std::string::npos;
  std::string rate = FromLog(transfer.rate, encoding);
  return "protocol " + FromLog(transfer.protocol, encoding) + ", " +
         (rate_is_number ? rate + " cps" : "rate " + rate) +
         ", errors: " + FromLog(transfer.errors, encoding);
}

// A DIR file's description of the file, a line each, and its size.
std::string EntrySummary(const DirListing& listing, TextEncoding encoding) {
  std::string out;
  // The line break is added after FromLog, which would turn it into U+FFFD.
  for (const std::string& line : listing.description) out += FromLog(line, encoding) + "\n";
  return out + std::to_string(listing.size) + " bytes";
}

}  // namespace

// The seconds a local time `local` is ahead of UTC where it is `at`.
long OffsetSeconds(const std::tm& local, std::time_t at) {
  // Reads the local fields as if they were UTC and subtracts the true time: 18:30 in Berlin in
  // winter is 17:30 UTC, which gives 3600.
  long as_if_utc = DaysSinceEpoch(local.tm_year + 1900L, local.tm_mon + 1L, local.tm_mday) * 86400 +
                   local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  return as_if_utc - static_cast<long>(at);
}

std::string FeedTimeWith(const Transfer& transfer, std::time_t (*make_time)(std::tm*)) {
  std::tm local = {};
  local.tm_year = transfer.year - 1900;
  local.tm_mon = transfer.month - 1;
  local.tm_mday = transfer.day;
  local.tm_hour = transfer.hour;
  local.tm_min = transfer.minute;
  local.tm_isdst = -1;  // the host's rules say whether summer time was in force
  std::tm asked = local;
  // mktime also rewrites `local` to a time that exists, 02:30 in a skipped hour becoming 03:30, so
  // the offset and the text must both come from the rewritten fields.
  std::time_t at = make_time(&local);
  long offset_seconds = 0;
  if (at != static_cast<std::time_t>(-1)) {
    offset_seconds = OffsetSeconds(local, at);
    // The offset is written in hours and minutes only, so one with odd seconds cannot be shown;
    // UTC keeps the instant exact.
    if (offset_seconds % 60 != 0) return UtcTimeText(at);
  } else {
    // The host cannot place this time: it is the board's local time all the same, so it
    // takes the offset the host has now rather than passing for UTC.
    local = asked;
    std::time_t now = std::time(nullptr);
    std::tm today = {};
    if (const std::tm* found = std::localtime(&now); found != nullptr) today = *found;
    offset_seconds = OffsetSeconds(today, now) / 60 * 60;
  }
  long offset_minutes = offset_seconds / 60;
  // The sign is taken off before the split into hours and minutes: -12600 seconds are -210
  // minutes, written "-03:30".
  long shown = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  return ClockText(local) + (offset_minutes < 0 ? "-" : "+") + TwoDigits(shown / 60) + ":" +
         TwoDigits(shown % 60);
}

std::string FeedTime(const Transfer& transfer) { return FeedTimeWith(transfer, std::mktime); }

std::string RenderAtomFeed(const FeedHead& head, const std::vector<FeedEntry>& entries) {
  // The feed's date is that of entries[0], so the order of `entries` matters here too.
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
      "  <title>" +
      AttributeText(head.title) +
      "</title>\n"
      "  <id>" +
      AttributeText(head.id) +
      "</id>\n"
      "  <updated>" +
      (entries.empty() ? UtcTimeText(head.made_at) : FeedTime(entries[0].transfer)) +
      "</updated>\n"
      "  <author><name>" +
      AttributeText(head.author) + "</name></author>\n";
  if (!head.self_url.empty())
    out += "  <link rel=\"self\" type=\"application/atom+xml\" href=\"" + UrlText(head.self_url) +
           "\"/>\n";
  std::string page_link;
  if (!head.page_url.empty())
    page_link =
        "<link rel=\"alternate\" type=\"text/html\" href=\"" + UrlText(head.page_url) + "\"/>\n";
  out += (page_link.empty() ? "" : "  " + page_link) + "  <generator>kvz-xfer-watch</generator>\n";
  for (const FeedEntry& entry : entries) {
    out +=
        "  <entry>\n"
        "    <title>" +
        EntryTitle(entry.transfer, head.encoding) +
        "</title>\n"
        "    <id>" +
        AttributeText(entry.id) +
        "</id>\n"
        "    <updated>" +
        FeedTime(entry.transfer) + "</updated>\n" + (page_link.empty() ? "" : "    " + page_link) +
        (entry.listing == nullptr
             ? ""
             : "    <summary type=\"text\">" + EntrySummary(*entry.listing, head.encoding) +
                   "</summary>\n") +
        "    <content type=\"text\">" + EntryContent(entry.transfer, head.encoding) +
        "</content>\n"
        "  </entry>\n";
  }
  return out + "</feed>\n";
}
