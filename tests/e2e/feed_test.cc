#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/board.h"
#include "tests/e2e/watch_process.h"

// The watcher's feed of the board's newest transfers, end to end: the built watcher on a
// fixture board, the feed's bytes as its folder holds them.
namespace e2e {
namespace {

using std::chrono::milliseconds;

std::string Upload(const std::string& user, const std::string& time = "18:30") {
  return LogLine('U', user, user + ".ZIP", "12-22-26", time);
}
std::string Download(const std::string& user) {
  return LogLine('D', user, "GAME.ZIP", "12-22-26", "18:31");
}

void SetUpBoard(Board& board, const std::string& log) {
  board.SetLogPathLine(board.Path("DOWNLOAD.TXT"));
  board.SetConfig("2\r\nD\r\nU\r\n");
  board.SetLog(log);
  board.SetTemplate("%DIR% %USER%\r\n%DIR% %USER%\r\n");
}

Environment FeedEnvironment(const Board& board, const Environment& settings) {
  Environment environment = board.BoardEnvironment();
  environment.push_back("TZ=EST5EDT");
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// What the feed holds between `<tag>` and `</tag>` in each entry, newest first.
std::vector<std::string> EntryValues(const std::string& feed, const std::string& tag) {
  std::vector<std::string> values;
  for (size_t at = feed.find("<entry>"); at != std::string::npos;
       at = feed.find("<entry>", at + 1)) {
    size_t start = feed.find("<" + tag, at);
    start = feed.find('>', start) + 1;
    values.push_back(feed.substr(start, feed.find("</" + tag + ">", start) - start));
  }
  return values;
}

// Each entry's id by its title.
std::map<std::string, std::string> IdsByTitle(const std::string& feed) {
  std::map<std::string, std::string> ids;
  std::vector<std::string> titles = EntryValues(feed, "title"), id = EntryValues(feed, "id");
  for (size_t i = 0; i < titles.size(); ++i) ids[titles[i]] = id[i];
  return ids;
}

bool Whole(const std::string& feed) {
  return feed.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0) == 0 && feed.size() > 8 &&
         feed.compare(feed.size() - 8, 8, "</feed>\n") == 0;
}

RunResult PrintFeed(const Board& board, const Environment& settings) {
  RunOptions options;
  options.program = WatcherPath();
  return e2e::Run({"--print-feed", board.dir()}, FeedEnvironment(board, settings), options);
}

// Waits until the feed names `title`; false after 10 s.
bool FeedNames(WatchProcess& watch, const std::string& feed, const std::string& title) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadFile(feed).find("<title>" + title + "</title>") == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) return false;
    watch.BuildsAfter(milliseconds(10));
  }
  return true;
}

// A board of three uploads and a download, from the start of the watcher to an append and a
// rotation: the new upload first within a moment, the download left out, and every line's
// id the same at each build.
TEST(Feed, FollowsTheLogAndKeepsEachLinesId) {
  Board board;
  SetUpBoard(board, Upload("ANN") + Download("BOB") + Upload("CAT") + Upload("CAT"));
  TempFolder site;
  const std::string feed = site.path() + "transfers.xml";
  WatchProcess watch(board.dir(), FeedEnvironment(board, {}), {"--feed", feed});
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  std::string first_line = watch.screen().substr(0, watch.screen().find('\n'));
  EXPECT_EQ(first_line.substr(first_line.size() - feed.size() - 7), ", feed " + feed);
  const std::string at_start = ReadFile(feed);
  ASSERT_TRUE(Whole(at_start)) << at_start;
  EXPECT_EQ(EntryValues(at_start, "title"),
            (std::vector<std::string>{"CAT.ZIP, uploaded by CAT", "CAT.ZIP, uploaded by CAT",
                                      "ANN.ZIP, uploaded by ANN"}));
  std::vector<std::string> ids = EntryValues(at_start, "id");
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u) << at_start;
  EXPECT_EQ(EntryValues(at_start, "updated")[0], "2026-12-22T18:30:00-05:00");

  AppendFile(board.Path("DOWNLOAD.TXT"), Upload("DAN", "18:45"));
  ASSERT_TRUE(FeedNames(watch, feed, "DAN.ZIP, uploaded by DAN")) << watch.screen();
  std::string appended = ReadFile(feed);
  EXPECT_EQ(EntryValues(appended, "title")[0], "DAN.ZIP, uploaded by DAN");
  EXPECT_EQ(EntryValues(appended, "updated")[0], "2026-12-22T18:45:00-05:00");
  EXPECT_NE(appended.find("<updated>2026-12-22T18:45:00-05:00</updated>\n  <author>"),
            std::string::npos);
  std::vector<std::string> after = EntryValues(appended, "id");
  EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()), ids);

  // A rotation that keeps the newest lines: the old log moved away, a new one begun.
  std::filesystem::rename(board.Path("DOWNLOAD.TXT"), board.Path("DOWNLOAD.OLD"));
  WriteFile(board.Path("DOWNLOAD.NEW"), Upload("CAT") + Upload("DAN", "18:45") + Upload("EVE"));
  std::filesystem::rename(board.Path("DOWNLOAD.NEW"), board.Path("DOWNLOAD.TXT"));
  ASSERT_TRUE(FeedNames(watch, feed, "EVE.ZIP, uploaded by EVE")) << watch.screen();
  std::map<std::string, std::string> rotated = IdsByTitle(ReadFile(feed));
  EXPECT_EQ(rotated.size(), 3u);
  EXPECT_EQ(rotated["DAN.ZIP, uploaded by DAN"], after[0]);
  EXPECT_EQ(rotated["CAT.ZIP, uploaded by CAT"], ids[1]);  // the older CAT of the two
  EXPECT_EQ(ListFolder(site.path()), std::vector<std::string>{"transfers.xml"});
}

// The settings of the feed, as the one-shot print shows them.
TEST(Feed, TheSettingsChooseItsEntriesAndLinks) {
  Board board;
  SetUpBoard(board, Upload("ANN") + Download("BOB") + "a line of no transfer\r\n" +
                        "(U),TOO,FEW,FIELDS\r\n" + Upload("CAT") + Download("DOT"));
  struct Case {
    const char* name;
    Environment settings;
    std::vector<std::string> titles;
    std::vector<std::string> in_feed;
  } cases[] = {
      {"uploads by default", {}, {"CAT.ZIP, uploaded by CAT", "ANN.ZIP, uploaded by ANN"}, {}},
      {"uploads when set",
       {"FEED_KINDS=Uploads"},
       {"CAT.ZIP, uploaded by CAT", "ANN.ZIP, uploaded by ANN"},
       {}},
      {"all",
       {"FEED_KINDS=all"},
       {"GAME.ZIP, downloaded by DOT", "CAT.ZIP, uploaded by CAT", "GAME.ZIP, downloaded by BOB",
        "ANN.ZIP, uploaded by ANN"},
       {}},
      {"held to FEED_ENTRIES",
       {"FEED_KINDS=ALL", "FEED_ENTRIES=2"},
       {"GAME.ZIP, downloaded by DOT", "CAT.ZIP, uploaded by CAT"},
       {}},
      {"named and linked",
       {"FEED_ENTRIES=1", "BOARDNAME=Night Owl BBS", "SYSOPNAME=Ann Example",
        "FEED_URL=https://bbs.example/transfers.xml", "PAGE_URL=https://bbs.example/"},
       {"CAT.ZIP, uploaded by CAT"},
       {"  <title>Night Owl BBS</title>\n  "
        "<id>urn:uuid:c64a49be-fdb0-598e-b27a-571e41d0cc3e</id>\n",
        "<author><name>Ann Example</name></author>\n"
        "  <link rel=\"self\" type=\"application/atom+xml\" "
        "href=\"https://bbs.example/transfers.xml\"/>\n"
        "  <link rel=\"alternate\" type=\"text/html\" href=\"https://bbs.example/\"/>\n"}},
      {"PAGE_TITLE first",
       {"PAGE_TITLE=New files", "BOARDNAME=Night Owl"},
       {},
       {"<title>New files</title>", "<name>Night Owl</name>"}},
      {"an id of its own",
       {"FEED_ID=tag:bbs.example,2027:transfers"},
       {},
       {"  <id>tag:bbs.example,2027:transfers</id>\n"}},
  };
  for (const Case& c : cases) {
    RunResult run = PrintFeed(board, c.settings);
    EXPECT_EQ(run.exit_code, 0) << c.name << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_TRUE(Whole(run.out)) << c.name << run.out;
    if (!c.titles.empty()) {
      EXPECT_EQ(EntryValues(run.out, "title"), c.titles) << c.name;
    }
    for (const std::string& text : c.in_feed)
      EXPECT_NE(run.out.find(text), std::string::npos) << c.name << ": " << text << "\n" << run.out;
  }
  // Without a name the feed has the page's fallback title, and an id all the same.
  RunResult once = PrintFeed(board, {}), again = PrintFeed(board, {});
  EXPECT_EQ(once.out, again.out);
  EXPECT_EQ(once.out.find("<link"), std::string::npos);
  EXPECT_NE(once.out.find("<title>Newest transfers</title>\n  <id>urn:uuid:"), std::string::npos)
      << once.out;
}

TEST(Feed, SettingsItCannotUseAreSaidInWords) {
  Board board;
  SetUpBoard(board, Upload("ANN"));
  struct Case {
    Environment settings;
    const char* says;
  } cases[] = {
      {{"FEED_ENTRIES=0"}, "FEED_ENTRIES=0 is not a number from 1 to 500"},
      {{"FEED_ENTRIES=501"}, "FEED_ENTRIES=501 is not a number from 1 to 500"},
      {{"FEED_ENTRIES=ten"}, "FEED_ENTRIES=ten is not a number from 1 to 500"},
      {{"FEED_KINDS=new"}, "FEED_KINDS=new is neither uploads (new files only) nor all"},
      {{"FEED_ID=no id"}, "FEED_ID=no id is no IRI (such as tag:bbs.example,2027:transfers)"},
      {{"BOARD_ENCODING=latin1"}, "BOARD_ENCODING=latin1 is none of auto, cp437 and utf-8"},
  };
  for (const Case& c : cases) {
    RunResult run = PrintFeed(board, c.settings);
    EXPECT_EQ(run.exit_code, 10) << c.says;
    EXPECT_EQ(run.err, std::string("kvz-xfer-watch: ") + c.says + "\n");
    EXPECT_EQ(run.out, "");
  }
  // Every setting that is wrong is said, each on a line of its own.
  RunResult two = PrintFeed(board, {"FEED_KINDS=new", "FEED_ENTRIES=0"});
  EXPECT_EQ(two.exit_code, 10);
  EXPECT_EQ(two.err,
            "kvz-xfer-watch: FEED_KINDS=new is neither uploads (new files only) nor all\n"
            "kvz-xfer-watch: FEED_ENTRIES=0 is not a number from 1 to 500\n");
  std::filesystem::remove(board.Path("DOWNLOAD.TXT"));
  RunResult missing = PrintFeed(board, {});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "kvz-xfer-watch: the feed cannot be made: the log " +
                             board.Path("DOWNLOAD.TXT") + " cannot be read: file not found\n");
}

// A caller's name and an uploaded file's name, whatever they hold, are text in the feed.
TEST(Feed, AHostileCallersNameAndFileNameAreText) {
  Board board;
  SetUpBoard(board,
             "(U),<script>alert(1)</script>,12-22-26,18:30,@HANGUP@.ZIP,Z,0,900\r\n"
             "(U),\x1B[2J\x8E\x81LLER & \"SON\",12-22-26,18:31,]]>.ZIP,Z,0,900\r\n");
  RunResult run = PrintFeed(board, {});
  EXPECT_EQ(EntryValues(run.out, "title"),
            (std::vector<std::string>{
                "]]&gt;.ZIP, uploaded by \xEF\xBF\xBD[2J\xC3\x84\xC3\xBCLLER &amp; &quot;SON&quot;",
                "@HANGUP@.ZIP, uploaded by &lt;script&gt;alert(1)&lt;/script&gt;"}));
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
}

// A line may hold both encodings: a DOS board's caller beside a file a modern board named,
// or the other way round. Each field reads by its own bytes.
TEST(Feed, EachFieldOfALineReadsInItsOwnEncoding) {
  Board board;
  SetUpBoard(board,
             "(U),J\x9aRGEN,12-22-26,18:30,CAF\xc3\x89.ZIP,Z,0,900\r\n"
             "(U),J\xc3\x9cRGEN,12-22-26,18:31,CAF\x90.ZIP,Z,0,900\r\n");
  RunResult run = PrintFeed(board, {});
  EXPECT_EQ(
      EntryValues(run.out, "title"),
      (std::vector<std::string>{"CAFÉ.ZIP, uploaded by JÜRGEN", "CAFÉ.ZIP, uploaded by JÜRGEN"}))
      << run.out;
}

// The whole feed of a small board, byte for byte: the same from the Linux watcher and from
// the Windows one under Wine. The feed's id is Python's uuid.uuid5(OURS, "board\n" +
// BOARDNAME) as a URN, an entry's uuid.uuid5(uuid.uuid5(OURS, "feed\n" + the feed's id),
// line + "\n0"), OURS being 6e07f664-4a75-4348-8470-7f3fa9f05790.
TEST(Feed, IsTheSameOnEveryHost) {
  Board board;
  SetUpBoard(board, "(U),JOHN DOE,07-04-26,09:05,NEWGAME.ZIP,Z,0,1150\r\n" + Download("ANN") +
                        Upload("ANN") + "\x1A(U),AFTER,THE,END\r\n");
  RunResult run = PrintFeed(board, {"FEED_KINDS=all", "BOARDNAME=Night Owl BBS",
                                    "FEED_URL=https://bbs.example/transfers.xml"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
            "  <title>Night Owl BBS</title>\n"
            "  <id>urn:uuid:c64a49be-fdb0-598e-b27a-571e41d0cc3e</id>\n"
            "  <updated>2026-12-22T18:30:00-05:00</updated>\n"
            "  <author><name>Night Owl BBS</name></author>\n"
            "  <link rel=\"self\" type=\"application/atom+xml\" "
            "href=\"https://bbs.example/transfers.xml\"/>\n"
            "  <generator>kvz-xfer-watch</generator>\n"
            "  <entry>\n"
            "    <title>ANN.ZIP, uploaded by ANN</title>\n"
            "    <id>urn:uuid:740e1d5d-bfa7-52d4-9288-6489ccd1b064</id>\n"
            "    <updated>2026-12-22T18:30:00-05:00</updated>\n"
            "    <content type=\"text\">protocol Z, 900 cps, errors: 0</content>\n"
            "  </entry>\n"
            "  <entry>\n"
            "    <title>GAME.ZIP, downloaded by ANN</title>\n"
            "    <id>urn:uuid:9a704980-a221-577e-836f-70fe9e691684</id>\n"
            "    <updated>2026-12-22T18:31:00-05:00</updated>\n"
            "    <content type=\"text\">protocol Z, 900 cps, errors: 0</content>\n"
            "  </entry>\n"
            "  <entry>\n"
            "    <title>NEWGAME.ZIP, uploaded by JOHN DOE</title>\n"
            "    <id>urn:uuid:49d96fc4-b689-5dbd-9d2a-18a1ceed16e3</id>\n"
            "    <updated>2026-07-04T09:05:00-04:00</updated>\n"
            "    <content type=\"text\">protocol Z, 1150 cps, errors: 0</content>\n"
            "  </entry>\n"
            "</feed>\n");
}

// Between builds the watcher reads on from where its last read of the log stopped; after
// each change below its feed is the one a full read makes, byte for byte.
TEST(Feed, AfterEachChangeTheWatchersFeedIsAFullReadsFeed) {
  Board board;
  std::string lines;
  for (int n = 0; n < 400; ++n)
    lines += n % 5 == 0 ? Upload("U" + std::to_string(n % 9)) : Download("D" + std::to_string(n));
  SetUpBoard(board, lines);
  const std::string log = board.Path("DOWNLOAD.TXT"), other = board.Path("OTHER.TXT");
  auto rewrite = [&](char from, char to) {
    std::string bytes = ReadFile(log);
    std::replace(bytes.begin(), bytes.end(), from, to);
    return bytes;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"one line", [&] { AppendFile(log, Upload("ONE")); }},
      {"many lines", [&] { AppendFile(log, lines.substr(0, 9000)); }},
      {"a partial line", [&] { AppendFile(log, "(U),HALF,12-22-26,18:30,HA"); }},
      {"its end", [&] { AppendFile(log, "LF.ZIP,Z,0,900\r\n"); }},
      {"a Ctrl-Z", [&] { AppendFile(log, "\x1A"); }},
      {"text after it", [&] { AppendFile(log, Upload("UNSEEN")); }},
      {"truncated", [&] { WriteFile(log, lines.substr(0, 6000) + Upload("SHORT")); }},
      {"rotated",
       [&] {
         std::filesystem::rename(log, board.Path("DOWNLOAD.OLD"));
         WriteFile(log, lines.substr(0, 3000) + Upload("NEW"));
       }},
      {"one byte changed before the old end",
       [&] {
         std::string bytes = ReadFile(log);
         bytes[bytes.size() - 30] = '9';
         std::fstream(log, std::ios::in | std::ios::out | std::ios::binary) << bytes;
       }},
      {"another file of the same size",
       [&] {
         WriteFile(board.Path("NEXT.TXT"), rewrite('8', '9'));
         std::filesystem::rename(board.Path("NEXT.TXT"), log);
       }},
      {"rewritten in place, longer",
       [&] {
         std::fstream(log, std::ios::in | std::ios::out | std::ios::binary)
             << rewrite('D', 'U') + Upload("LONGER");
       }},
      {"line 46 names another log",
       [&] {
         WriteFile(other, lines + Upload("OTHER"));
         board.SetLogPathLine(other);
       }},
      {"an append to that one", [&] { AppendFile(other, Upload("THERE")); }},
  };
  for (const char* kinds : {"FEED_KINDS=uploads", "FEED_KINDS=all"}) {
    board.SetLogPathLine(log);
    WriteFile(log, lines);
    TempFolder site;
    const std::string feed = site.path() + "transfers.xml";
    WatchProcess watch(board.dir(), FeedEnvironment(board, {kinds}), {"--feed", feed});
    ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
    int builds = 1;
    for (const Step& step : steps) {
      step.change();
      ASSERT_TRUE(watch.WaitForBuilds(++builds)) << step.what << watch.screen();
      builds = watch.BuildsAfter(milliseconds(kQuietMs));  // one change may make two
      EXPECT_EQ(ReadFile(feed), PrintFeed(board, {kinds}).out) << kinds << ": " << step.what;
    }
  }
}

// A feed reader polling while the watcher replaces the feed 200 times gets a whole feed
// every time; a build that fails leaves the feed as it was, and one that cannot be written
// is said.
TEST(Feed, AReaderNeverSeesItTornAndAFailedBuildLeavesIt) {
  Board board;
  SetUpBoard(board, Upload("ANN"));
  TempFolder site;
  const std::string feed = site.path() + "transfers.xml";
  WatchProcess watch(board.dir(), FeedEnvironment(board, {}), {"--feed", feed}, 0);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  std::atomic<bool> done = false;
  long reads = 0, bad = 0;
  std::thread reader([&] {
    for (; !done; ++reads) bad += Whole(ReadFile(feed)) ? 0 : 1;
  });
  constexpr int kBuilds = 200;
  for (int n = 1; n <= kBuilds; ++n) {
    std::string user = "R" + std::to_string(n);
    AppendFile(board.Path("DOWNLOAD.TXT"), Upload(user));
    ASSERT_TRUE(FeedNames(watch, feed, user + ".ZIP, uploaded by " + user)) << watch.screen();
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  EXPECT_EQ(EntryValues(ReadFile(feed), "title").size(), 50u);

  // The watcher writes the feed before it reports the build that wrote it: a count of the
  // builds reported now may still miss the last one, whose report would then pass for the
  // failed build's. So the failed build is waited for by its own words.
  const std::string before = ReadFile(feed);
  std::filesystem::rename(board.Path("kvz-xfer.pcb"), board.Path("template.bak"));
  AppendFile(board.Path("DOWNLOAD.TXT"), Upload("LOST"));
  ASSERT_TRUE(watch.WaitForText("exit code 2", 1)) << watch.screen();
  EXPECT_EQ(ReadFile(feed), before);
  EXPECT_EQ(ListFolder(site.path()), std::vector<std::string>{"transfers.xml"});
}

// After a quiet while (an hour, shortened here) the feed is made anew from a full read of
// the log, whatever its check of the last read says, and the watcher says so.
TEST(Feed, AfterAQuietWhileTheFeedIsMadeFromAFullRead) {
  Board board;
  SetUpBoard(board, Upload("ANN"));
  TempFolder site;
  const std::string feed = site.path() + "transfers.xml";
  WatchProcess watch(board.dir(), FeedEnvironment(board, {"KVZ_WATCH_FULL_READ_S=1"}),
                     {"--feed", feed}, 0);
  ASSERT_TRUE(watch.WaitForBuilds(1)) << watch.screen();
  AppendFile(board.Path("DOWNLOAD.TXT"), Upload("BOB"));
  ASSERT_TRUE(FeedNames(watch, feed, "BOB.ZIP, uploaded by BOB")) << watch.screen();
  ASSERT_TRUE(
      watch.WaitForText(" the feed made anew from a full read of the log, after 1 s "
                        "without a build\n",
                        2, std::chrono::seconds(10)))
      << watch.screen();
  EXPECT_EQ(ReadFile(feed), PrintFeed(board, {}).out);
}

// A PCBoard DIR file's line: the name in columns 1-12, the size right-aligned to column 21,
// the date in columns 24-31, the description from column 34.
std::string DirLine(const std::string& name, const std::string& size, const std::string& text) {
  return name + std::string(12 - name.size(), ' ') + std::string(9 - size.size(), ' ') + size +
         "  12-22-26  " + text + "\r\n";
}

// The board may write the DIR file's entry after the log's line: the watcher watches the DIR
// files too, and a change to one alone makes the feed anew within the quiet period, from
// the transfers it read before, without a run of kvz-xfer. A DIR file that is missing is
// said in the build's report, and the feed is still made.
TEST(Feed, ADirEntryWrittenAfterTheLogLineIsSeen) {
  Board board;
  SetUpBoard(board, Upload("ANN"));
  TempFolder site;
  const std::string feed = site.path() + "transfers.xml";
  WatchProcess watch(board.dir(),
                     FeedEnvironment(board, {"DIR_FILES=" + board.Path("UPLOAD.DIR") + ";" +
                                             board.Path("GONE.DIR")}),
                     {"--feed", feed});
  // The build's report says it after the build's own line: waited for by its words.
  ASSERT_TRUE(watch.WaitForText("\n  the DIR file " + board.Path("GONE.DIR") +
                                    " cannot be read: file not found; its files have no "
                                    "description\n",
                                1))
      << watch.screen();
  AppendFile(board.Path("DOWNLOAD.TXT"), Upload("BOB"));
  ASSERT_TRUE(FeedNames(watch, feed, "BOB.ZIP, uploaded by BOB")) << watch.screen();
  EXPECT_EQ(ReadFile(feed).find("<summary"), std::string::npos);
  WriteFile(board.Path("UPLOAD.DIR"), DirLine("BOB.ZIP", "4096", "Bob's tools"));
  ASSERT_TRUE(watch.WaitForText("UPLOAD.DIR changed: the feed made anew\n", 1)) << watch.screen();
  EXPECT_EQ(EntryValues(ReadFile(feed), "summary").front(), "Bob's tools\n4096 bytes");
  // The list was not made anew for it: no run of kvz-xfer reports that change.
  EXPECT_EQ(watch.screen().find("UPLOAD.DIR changed: list rebuilt"), std::string::npos)
      << watch.screen();
  EXPECT_EQ(ReadFile(feed), PrintFeed(board, {"DIR_FILES=" + board.Path("UPLOAD.DIR")}).out);
}

// DIR_FILES names DOS paths as line 46 does, through the drives the settings map.
TEST(Feed, DirFilesMayBeDosNames) {
  SKIP_FOR_WINDOWS_BUILD("DOS names on a POSIX host");
  Board board;
  SetUpBoard(board, Upload("ANN"));
  std::filesystem::create_directories(board.Path("DIRS"));
  WriteFile(board.Path("DIRS/UPLOAD.DIR"), DirLine("ANN.ZIP", "12", "Ann's file"));
  RunResult run =
      PrintFeed(board, {"KVZ_DRIVE_C=" + board.dir(), "DIR_FILES=C:\\dirs\\upload.dir"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(EntryValues(run.out, "summary"), std::vector<std::string>{"Ann's file\n12 bytes"});
}

TEST(Feed, AFeedThatCannotBeWrittenIsSaid) {
  Board board;
  SetUpBoard(board, Upload("ANN"));
  const std::string feed = board.Path("no-such-folder/transfers.xml");
  WatchProcess watch(board.dir(), FeedEnvironment(board, {}), {"--feed", feed});
  ASSERT_TRUE(watch.WaitForText(" cannot be written: ", 1)) << watch.screen();
  AppendFile(board.Path("DOWNLOAD.TXT"), Upload("BOB"));
  ASSERT_TRUE(watch.WaitForText(" cannot be written: ", 2)) << watch.screen();
  EXPECT_NE(watch.screen().find("\n  the feed " + feed +
                                " cannot be written: path not found; the old feed stays\n"),
            std::string::npos)
      << watch.screen();
  EXPECT_EQ(board.List(), "U ANN\r\nU BOB\r\n");
}

// With FEED_URL, the page names the feed in its head, so that a browser or a reader finds
// it from the page; without, it names none.
TEST(Feed, ThePageNamesTheFeed) {
  Board board;
  board.SetOldList("@BOARDNAME@\r\n");
  RunOptions options;
  options.program = ViewerPath();
  auto page = [&](const Environment& settings) {
    return e2e::Run({"--html", "--public", board.Path("xfers.pcb")}, settings, options).out;
  };
  std::string linked = page({"BOARDNAME=Night \"Owl\"", "FEED_URL=https://bbs.example/a.xml?b&c"});
  EXPECT_NE(
      linked.find("</title>\n<link rel=\"alternate\" type=\"application/atom+xml\" "
                  "title=\"Night &quot;Owl&quot;\" href=\"https://bbs.example/a.xml?b&amp;c\">\n"
                  "<style>"),
      std::string::npos)
      << linked;
  EXPECT_EQ(page({"BOARDNAME=Night Owl"}).find("<link"), std::string::npos);
}

}  // namespace
}  // namespace e2e
