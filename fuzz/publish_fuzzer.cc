// Feeds random logs, lists and settings through what the board publishes, and fails on a
// feed or a page that an XML parser (libxml2) rejects: the feed whole, the page's title,
// its link to the feed and its screen. Every time in the feed is RFC 3339 with four digits
// of year. The input is split at NUL bytes: the log, the list, BOARDNAME, SYSOPNAME,
// PAGE_TITLE, FEED_URL, PAGE_URL, a byte that chooses the encoding and the kinds, and a
// DIR file that the feed takes descriptions from (and one that is missing).
#include <libxml/parser.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "web/board_feed.h"
#include "web/public_page.h"

namespace {

void Check(bool condition, const char* what, const std::string& text) {
  if (condition) return;
  std::fprintf(stderr, "publish: %s\n%s\n", what, text.c_str());
  std::abort();
}

bool IsXml(const std::string& text) {
  xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "in.xml", "utf-8",
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return false;
  xmlFreeDoc(document);
  return true;
}

bool Digits(const std::string& text, size_t at, size_t count) {
  for (size_t i = at; i < at + count; ++i)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

// "YYYY-MM-DDTHH:MM:SS" and "Z" or "+HH:MM" / "-HH:MM".
bool IsRfc3339(const std::string& time) {
  bool clock = time.size() >= 20 && Digits(time, 0, 4) && time[4] == '-' && Digits(time, 5, 2) &&
               time[7] == '-' && Digits(time, 8, 2) && time[10] == 'T' && Digits(time, 11, 2) &&
               time[13] == ':' && Digits(time, 14, 2) && time[16] == ':' && Digits(time, 17, 2);
  std::string zone = time.size() >= 19 ? time.substr(19) : "";
  bool offset = zone == "Z" || (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                                Digits(zone, 1, 2) && zone[3] == ':' && Digits(zone, 4, 2));
  return clock && offset && time[0] != '0';
}

void CheckTimes(const std::string& feed) {
  for (size_t at = feed.find("<updated>"); at != std::string::npos;
       at = feed.find("<updated>", at + 1)) {
    size_t start = at + 9;
    std::string time = feed.substr(start, feed.find("</updated>", start) - start);
    Check(IsRfc3339(time), "a time that is no RFC 3339 with four digits of year", time);
  }
}

// The page's parts that are XML as they stand: the title, the link to the feed, the body.
void CheckPage(const std::string& page) {
  size_t title = page.find("<title>"), title_end = page.find("</title>");
  Check(title != std::string::npos && title_end != std::string::npos, "no title", page);
  Check(IsXml(page.substr(title, title_end + 8 - title)), "a title that is no XML", page);
  if (size_t link = page.find("<link "); link != std::string::npos) {
    size_t end = page.find(">\n", link);
    Check(IsXml(page.substr(link, end - link) + "/>"), "a link that is no XML", page);
  }
  size_t body = page.find("<body>"), body_end = page.find("</body>");
  Check(body != std::string::npos && body_end != std::string::npos, "no body", page);
  Check(IsXml(page.substr(body, body_end + 7 - body)), "a body that is no XML", page);
}

std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < count)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(count);
  return parts;
}

bool WriteFile(const std::string& name, const std::string& bytes) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return std::fclose(file) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> part = Parts(data, size, 9);
  WebSettings settings;
  settings.board_name = part[2];
  settings.sysop_name = part[3];
  settings.page_title = part[4];
  settings.feed_url = part[5];
  settings.page_url = part[6];
  uint8_t choice = part[7].empty() ? 0 : static_cast<uint8_t>(part[7][0]);
  settings.encoding = choice % 3 == 0   ? TextEncoding::kAuto
                      : choice % 3 == 1 ? TextEncoding::kCp437
                                        : TextEncoding::kUtf8;
  settings.feed_downloads = (choice & 4) != 0;
  settings.feed_entries = 1 + choice % 7;

  static const std::string log_name = "/tmp/kvz-publish-fuzz-" + std::to_string(getpid()) + ".log";
  static const std::string dir_name = "/tmp/kvz-publish-fuzz-" + std::to_string(getpid()) + ".dir";
  static const bool removed_at_exit = std::atexit([] {
                                        std::remove(log_name.c_str());
                                        std::remove(dir_name.c_str());
                                      }) == 0;  // one log and one DIR file a process
  (void)removed_at_exit;
  if (!WriteFile(log_name, part[0]) || !WriteFile(dir_name, part[8])) return 0;
  settings.dir_files = {dir_name, "/no/such/folder/DIR"};
  std::string feed, problem;
  std::vector<std::string> dir_problems;
  Check(MakeBoardFeed(log_name, settings, FeedReading(), &feed, &problem, &dir_problems), "no feed",
        problem);
  // The missing DIR file is said once at most (where the feed has an upload to describe),
  // and the DIR file that is there never.
  Check(dir_problems.size() <= 1, "a DIR file's problem said twice", feed);
  for (const std::string& said : dir_problems)
    Check(said.find("/no/such/folder/DIR") != std::string::npos, "a DIR file wrongly said", said);
  Check(IsXml(feed), "a feed that is no XML", feed);
  CheckTimes(feed);

  CheckPage(PublicPageHtml(part[1], settings));
  return 0;
}
