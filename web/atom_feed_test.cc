#include "web/atom_feed.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace {

Transfer At(int year, int month, int day, int hour, int minute) {
  Transfer t;
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute;
  return t;
}

// Sets the host's time zone for one test.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    unsetenv("TZ");
    tzset();
  }
};

TEST(AtomFeed, TimesAreTheBoardsClockWithTheHostsOffset) {
  struct Case {
    const char* zone;
    Transfer when;
    const char* text;
  } cases[] = {
      {"Europe/Berlin", At(2026, 12, 22, 18, 30), "2026-12-22T18:30:00+01:00"},
      {"Europe/Berlin", At(2026, 7, 4, 9, 5), "2026-07-04T09:05:00+02:00"},
      {"America/New_York", At(1996, 8, 14, 21, 5), "1996-08-14T21:05:00-04:00"},
      {"Asia/Kolkata", At(2026, 1, 1, 0, 0), "2026-01-01T00:00:00+05:30"},
      {"America/St_Johns", At(2026, 12, 31, 23, 59), "2026-12-31T23:59:00-03:30"},
      {"UTC", At(2079, 12, 31, 23, 59), "2079-12-31T23:59:00+00:00"},
      // An hour the clocks skipped is the hour after it.
      {"Europe/Berlin", At(2026, 3, 29, 2, 30), "2026-03-29T03:30:00+02:00"},
  };
  for (const Case& c : cases) {
    TimeZone zone(c.zone);
    EXPECT_EQ(FeedTime(c.when), c.text) << c.zone;
  }
  // A host whose mktime cannot place the time: the board's clock still, never called UTC.
  TimeZone zone("EST5");  // no summer time: its offset now is its offset always
  auto cannot = [](std::tm*) { return static_cast<std::time_t>(-1); };
  EXPECT_EQ(FeedTimeWith(At(2100, 6, 1, 12, 0), cannot), "2100-06-01T12:00:00-05:00");
}

// Whatever a caller puts in a name or a file name is text: markup escaped, code page 437
// made UTF-8, control bytes U+FFFD, the board's macros mere letters.
TEST(AtomFeed, CallersTextIsText) {
  TimeZone zone("UTC");
  Transfer t = At(2026, 12, 22, 18, 30);
  t.upload = true;
  t.caller = "<script>alert(\"1\")</script>\x1B[2J\x82ric";
  t.file = "@HANGUP@.ZIP";
  t.protocol = "&";
  t.errors = "0";
  t.rate = "]]>";
  FeedHead head;
  head.title = "Night <Owl> \"BBS\"";
  head.author = "Ann & Bob";
  head.id = "urn:uuid:1";
  head.self_url = "https://bbs.example/feed?a=1&b=\"2\"";
  std::string feed = RenderAtomFeed(head, {{"urn:uuid:2", t}});
  EXPECT_NE(
      feed.find("<title>@HANGUP@.ZIP, uploaded by &lt;script&gt;alert(&quot;1&quot;)&lt;/script&gt;"
                "\xEF\xBF\xBD[2J\xC3\xA9ric</title>"),
      std::string::npos)
      << feed;
  EXPECT_NE(feed.find("<content type=\"text\">protocol &amp;, rate ]]&gt;, errors: 0</content>"),
            std::string::npos)
      << feed;
  EXPECT_NE(feed.find("<title>Night &lt;Owl&gt; &quot;BBS&quot;</title>"), std::string::npos);
  EXPECT_NE(feed.find("<name>Ann &amp; Bob</name>"), std::string::npos);
  EXPECT_NE(feed.find("href=\"https://bbs.example/feed?a=1&amp;b=%222%22\""), std::string::npos);
  EXPECT_EQ(feed.find('\x1B'), std::string::npos);
}

TEST(AtomFeed, AFeedWithoutEntriesIsDatedWhenMade) {
  FeedHead head;
  head.title = head.author = "A";
  head.id = "urn:uuid:1";
  head.made_at = 1798761600;  // 2027-01-01 00:00 UTC
  std::string feed = RenderAtomFeed(head, {});
  EXPECT_NE(feed.find("<updated>2027-01-01T00:00:00Z</updated>"), std::string::npos) << feed;
  EXPECT_EQ(feed.find("<entry>"), std::string::npos);
  EXPECT_EQ(feed.find("<link"), std::string::npos);
}

}  // namespace
