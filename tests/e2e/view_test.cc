#include <gtest/gtest.h>
#include <stdio.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

// An empty `program` would start the main program, so it is set here. Apart from PATH, the viewer
// sees only the settings a test passes, and none from the tester's own shell.
RunResult View(const std::vector<std::string>& arguments, const Environment& environment = {}) {
  RunOptions options;
  options.program = ViewerPath();
  return Run(arguments, environment, options);
}

// The bytes as glibc's iconv turns code page 437 into UTF-8: a reference of its own.
std::string Iconv437(const std::string& bytes) {
  TempFolder folder;
  WriteFile(folder.path() + "in", bytes);
  return ShellOutput("iconv -f CP437 -t UTF-8 " + folder.path() + "in");
}

TEST(View, PlainShowsEveryUpperCodePage437ByteAsItsCharacter) {
  SKIP_FOR_WINDOWS_BUILD("iconv on the host");
  std::string upper;
  for (int byte = 128; byte < 256; ++byte) upper += static_cast<char>(byte);
  TempFolder folder;
  WriteFile(folder.path() + "ALL.PCB", upper + "\r\n");
  RunResult result = View({"--plain", folder.path() + "ALL.PCB"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // 128 characters: the 80th column wraps.
  EXPECT_EQ(result.out, Iconv437(upper.substr(0, 80)) + "\n" + Iconv437(upper.substr(80)) + "\n");
  EXPECT_EQ(Iconv437("\xdb\xe1\xc9\xcd\xbb"), "█ß╔═╗");  // the reference itself
}

// The text as it stands on a caller's screen: what colours and moves is drawn, never shown.
TEST(View, PlainDropsColourCodesAndKeepsTheLineRules) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  } cases[] = {
      {"colour codes", "@X1FWhite on blue@X07 grey @X00saved@XFF\r\n",
       "White on blue grey saved\n"},
      {"not colour codes", "@X1 @Xzz @x1F @X", "@X1 @Xzz @x1F @X\n"},
      {"macros stay", "@USER@ @HANGUP@ 100%@ a@b", "@USER@ @HANGUP@ 100%@ a@b\n"},
      {"the board's screen codes act", "gone@CLS@@X1Fa@POS:5@b@CLREOL@", "a   b\n"},
      // A lone CR goes back to the row's start, a lone LF down, as on a caller's screen.
      {"line ends", "one\r\ntwo\rthree\nfour\r\n", "one\nthree\n     four\n"},
      {"ctrl-z ends the text", "shown\r\n\x1anot shown\r\n", "shown\n"},
      {"no line end at the end", "a\r\nb", "a\nb\n"},
      {"empty lines", "\r\n\r\n", "\n\n"},
      {"ANSI drawn on the screen", "\x1b[1;31mred\x1b[0m \x1b[2Jclear\x1b[5Dn\x1b[5Cx",
       "    nlear x\n"},
      {"tabs to the next stop", "a\tb\r\n", "a       b\n"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    WriteFile(folder.path() + "CASE.PCB", c.file);
    RunResult result = View({"--plain", folder.path() + "CASE.PCB"});
    EXPECT_EQ(result.exit_code, 0) << c.name;
    EXPECT_EQ(result.out, c.shown) << c.name;
  }
}

// A caller's file name or a sysop's text that looks like markup is text on the page: each
// character HTML gives a meaning is written as its entity.
TEST(View, TheWebPageWritesMarkupCharactersAsText) {
  TempFolder folder;
  WriteFile(folder.path() + "CASE.PCB", "<b>AT&T</b> &amp; <script>x</script>\r\n");
  RunResult result = View({"--html", folder.path() + "CASE.PCB"});
  EXPECT_EQ(result.exit_code, 0);
  // An entity already in the file is text too: its "&" is written as "&amp;", so "&amp;" becomes
  // "&amp;amp;" and a browser shows what the file holds.
  EXPECT_NE(result.out.find("&lt;b&gt;AT&amp;T&lt;/b&gt; &amp;amp; &lt;script&gt;x&lt;/script&gt;"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("<b>"), std::string::npos);
  // The "x" ties the search to the script in the file, rather than to any script tag.
  EXPECT_EQ(result.out.find("<script>x"), std::string::npos);
}

// The sysop's page is titled by the file's name as the host gives it: in UTF-8, where a
// folder's name holds a letter above ASCII.
TEST(View, TheSysopsPageIsTitledByTheNameAsTheHostWritesIt) {
  SKIP_FOR_WINDOWS_BUILD("a UTF-8 folder name on a POSIX host");
  TempFolder folder;
  std::filesystem::create_directories(folder.path() + "J\xc3\xbcrgen");
  const std::string name = folder.path() + "J\xc3\xbcrgen/xfers.pcb";
  WriteFile(name, "list\r\n");
  RunResult result = View({"--html", name});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("<title>" + name + "</title>"), std::string::npos) << result.out;
}

// The text a page's screen shows: its lines with the markup taken out.
std::string ScreenText(const std::string& page) {
  // The text lies between the opening tag of the screen and the line that says when the page was
  // made. Both markers must match the viewer's markup exactly, line ends included.
  size_t start = page.find("<div class=\"screen\">\n"),
         end = page.find("</div>\n<p class=\"made\">");
  std::string text;
  bool in_tag = false;
  // The walk starts on the "<" of the screen's own tag. The flag is set before a character is
  // copied and cleared after it, so both brackets are left out with the tag. Entities are not
  // decoded: "&lt;" stays "&lt;" in the result. Without a start marker the loop does not run, and
  // substr(1) then throws on the empty text, which fails the test.
  for (size_t i = start; start != std::string::npos && i < end; ++i) {
    if (page[i] == '<') in_tag = true;
    if (!in_tag) text += page[i];
    if (page[i] == '>') in_tag = false;
  }
  return text.substr(1);  // the screen's own line end
}

// A visitor has no board to act on: the board's macros vanish, but for the information
// the settings give, and the page says what it is and when it was made.
TEST(View, ThePublicPageDropsTheBoardsMacrosAndFillsInTheSettings) {
  // A number in a macro sets the width: "Ann" at 6 gets three spaces, "Night Owl" at 3 becomes
  // "Nig". The title is PAGE_TITLE if given, else BOARDNAME, else the file's name. In the last
  // case the control byte 01, the byte FF and the C3 without its second byte each become one
  // replacement character. ED A0 80 encodes a surrogate, which UTF-8 forbids, and becomes three.
  struct Case {
    const char* name;
    std::string file;
    Environment environment;
    std::string text;   // the screen's text
    std::string title;  // the page's <title>
  } cases[] = {
      {"actions vanish",
       "@CLS@a@PAUSE@b@MORE@c@HANGUP@d@WAIT@e@BEEP@f@DELAY:20@g@POS:40@h@CLREOL@i@QOFF@j@PON@\r\n"
       "x@HANGUP@\ty\r\n",
       {},
       "abcdefghij\nx       y\n",
       "CASE.PCB"},
      {"information from the settings",
       "[@BOARDNAME@] [@SYSOPNAME:6@] [@BOARDNAME:3@] [@USER@] [@DATE@]\r\n",
       {"BOARDNAME=Night Owl", "SYSOPNAME=Ann"},
       "[Night Owl] [Ann   ] [Nig] [] []\n",
       "Night Owl"},
      {"none given", "[@BOARDNAME@][@SYSOPNAME@]\r\n", {}, "[][]\n", "CASE.PCB"},
      {"the title of its own",
       "@BOARDNAME@\r\n",
       {"BOARDNAME=Owl", "PAGE_TITLE=Owl <files> & more"},
       "Owl\n",
       "Owl &lt;files&gt; &amp; more"},
      {"settings are text, in UTF-8",
       "@BOARDNAME@|@SYSOPNAME@\r\n",
       {"BOARDNAME=<b>Caf\xc3\xa9</b>", "SYSOPNAME=A\x01\xff\xc3(\xed\xa0\x80Z"},
       "&lt;b&gt;Café&lt;/"
       "b&gt;|A\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd(\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdZ\n",
       "&lt;b&gt;Café&lt;/b&gt;"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    // Windows holds its environment as wide text: no byte there is other than UTF-8.
    if (TestingWindowsBuild() && std::string(c.name) == "settings are text, in UTF-8") continue;
    WriteFile(folder.path() + "CASE.PCB", c.file);
    RunResult result = View({"--html", "--public", folder.path() + "CASE.PCB"}, c.environment);
    EXPECT_EQ(result.exit_code, 0) << c.name << ": " << result.err;
    EXPECT_EQ(ScreenText(result.out), c.text) << c.name;
    EXPECT_NE(result.out.find("<title>" + c.title + "</title>"), std::string::npos)
        << c.name << ": " << result.out;
    // ScreenText drops tags, so an empty element left in a macro's place would not show in the
    // comparison above.
    EXPECT_EQ(result.out.find("class=\"macro\""), std::string::npos) << c.name;
  }
}

TEST(View, ThePublicPageNamesWhenItWasMadeAndFitsAPhone) {
  TempFolder folder;
  WriteFile(folder.path() + "LIST.PCB", "@X1Flist\r\n");
  RunResult result = View({"--html", "--public", folder.path() + "LIST.PCB"});
  EXPECT_EQ(result.exit_code, 0);
  // In @X1F the 1 is the background, blue #0000aa, and the F is the text, white #ffffff.
  for (const char* wanted :
       {"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">",
        "<span style=\"color:#ffffff;background:#0000aa\">list</span>"}) {
    EXPECT_NE(result.out.find(wanted), std::string::npos) << wanted << "\n" << result.out;
  }
  // The time it was made, in UTC, for people and for programs.
  std::time_t now = std::time(nullptr);
  char shown[32];
  // gmtime gives UTC, as the page does. The format stops at the minute, so the seconds that pass
  // between the run and this call need not match.
  std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M", std::gmtime(&now));
  size_t made = result.out.find("<p class=\"made\">Made <time datetime=\"");
  // This has to stop the test: substr below throws when its start is npos.
  ASSERT_NE(made, std::string::npos) << result.out;
  std::string line = result.out.substr(made, result.out.find('\n', made) - made);
  // The sample's date is arbitrary and only its length counts: a field without its leading zero,
  // or with a fraction of a second, would change the size.
  EXPECT_EQ(line.size(),
            std::string("<p class=\"made\">Made <time datetime=\"2026-12-24T07:45:12Z\">"
                        "2026-12-24 07:45 UTC</time></p>")
                .size())
      << line;
  // The text for people begins three characters on, after the Z, the quote and the bracket. Its
  // first 16 characters are the date, a space, the hour and the minute.
  EXPECT_EQ(line.substr(line.find("Z\">") + 3, 16), shown) << line;
}

TEST(View, WithoutATerminalTheViewIsPlain) {
  TempFolder folder;
  WriteFile(folder.path() + "LIST.PCB", "@X1Fa@USER@\r\n");
  // No option is given, yet the colour code is gone and the macro stays, just as with --plain.
  EXPECT_EQ(View({folder.path() + "LIST.PCB"}).out, "a@USER@\n");
}

TEST(View, AnswersHelpVersionAndWrongUsage) {
  RunResult version = View({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "kvz-xfer-view 2.0\n");
  RunResult help = View({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(
      help.out.rfind(
          "Usage: kvz-xfer-view [--encoding ENCODING] [--plain | --html [--public]] FILE\n", 0),
      0u);
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{},
                                             {"--color", "x"},
                                             {"a", "b", "c"},
                                             {"--plain"},
                                             {"--public", "x"},
                                             {"--plain", "--public", "x"},
                                             {"--html", "--public"},
                                             {"--encoding", "latin1", "x"},
                                             {"--encoding", "x"},
                                             {"--plain", "--encoding", "cp437", "x"}}) {
    RunResult result = View(wrong);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err,
              "Usage: kvz-xfer-view [--encoding ENCODING] [--plain | --html [--public]] FILE "
              "(--help tells more)\n");
  }
}

TEST(View, AFileThatCannotBeReadIsNamed) {
  TempFolder folder;
  RunResult missing = View({folder.path() + "NONE.PCB"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "kvz-xfer-view: " + folder.path() + "NONE.PCB: file not found\n");
  // A folder exists but has no bytes to read, so its message must differ from the one for a
  // missing file.
  RunResult folder_itself = View({"--plain", folder.path()});
  EXPECT_EQ(folder_itself.exit_code, 1);
  EXPECT_EQ(folder_itself.err, "kvz-xfer-view: " + folder.path() + ": access denied\n");
}

TEST(View, ReadsDosNames) {
  SKIP_FOR_WINDOWS_BUILD("DOS names on a POSIX host");
  TempFolder drive;
  std::filesystem::create_directories(drive.path() + "PPE/KVZ");
  WriteFile(drive.path() + "PPE/KVZ/XFERS.PCB", "found\r\n");
  // The drive letter is replaced by the folder in KVZ_DRIVE_C and the backslashes by slashes. The
  // name is given in lower case and the file made in upper case, so it is found only if case is
  // ignored.
  RunResult result = View({"--plain", "C:\\ppe\\kvz\\xfers.pcb"}, {"KVZ_DRIVE_C=" + drive.path()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "found\n");
}

}  // namespace
}  // namespace e2e
