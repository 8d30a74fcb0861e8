#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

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
  EXPECT_EQ(result.out, Iconv437(upper) + "\n");
  EXPECT_EQ(Iconv437("\xdb\xe1\xc9\xcd\xbb"), "█ß╔═╗");  // the reference itself
}

TEST(View, PlainDropsColourCodesAndKeepsTheLineRules) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  } cases[] = {
      {"colour codes", "@X1FWhite on blue@X07 grey @X00saved@XFF\r\n",
       "White on blue grey saved\n"},
      {"not colour codes", "@X1 @Xzz @x1F @X", "@X1 @Xzz @x1F @X\n"},
      {"macros stay", "@USER@ @CLS@@HANGUP@ 100%@ a@b", "@USER@ @CLS@@HANGUP@ 100%@ a@b\n"},
      {"line ends", "one\r\ntwo\rthree\nfour\r\n", "one\ntwo\nthree◙four\n"},
      {"ctrl-z ends the text", "shown\r\n\x1anot shown\r\n", "shown\n"},
      {"no line end at the end", "a\r\nb", "a\nb\n"},
      {"empty lines", "\r\n\r\n", "\n\n"},
      {"colour sequences dropped", "\x1b[1;31mred\x1b[0m \x1b[2Jclear", "red ←[2Jclear\n"},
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
  EXPECT_NE(result.out.find("&lt;b&gt;AT&amp;T&lt;/b&gt; &amp;amp; &lt;script&gt;x&lt;/script&gt;"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("<b>"), std::string::npos);
  EXPECT_EQ(result.out.find("<script>x"), std::string::npos);
}

TEST(View, WithoutATerminalTheViewIsPlain) {
  TempFolder folder;
  WriteFile(folder.path() + "LIST.PCB", "@X1Fa@USER@\r\n");
  EXPECT_EQ(View({folder.path() + "LIST.PCB"}).out, "a@USER@\n");
}

TEST(View, AnswersHelpVersionAndWrongUsage) {
  RunResult version = View({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "kvz-xfer-view 2.0\n");
  RunResult help = View({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: kvz-xfer-view [--plain | --html] FILE\n", 0), 0u);
  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{}, {"--color", "x"}, {"a", "b", "c"}, {"--plain"}}) {
    RunResult result = View(wrong);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "Usage: kvz-xfer-view [--plain | --html] FILE (--help tells more)\n");
  }
}

TEST(View, AFileThatCannotBeReadIsNamed) {
  TempFolder folder;
  RunResult missing = View({folder.path() + "NONE.PCB"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "kvz-xfer-view: " + folder.path() + "NONE.PCB: file not found\n");
  RunResult folder_itself = View({"--plain", folder.path()});
  EXPECT_EQ(folder_itself.exit_code, 1);
  EXPECT_EQ(folder_itself.err, "kvz-xfer-view: " + folder.path() + ": access denied\n");
}

TEST(View, ReadsDosNames) {
  SKIP_FOR_WINDOWS_BUILD("DOS names on a POSIX host");
  TempFolder drive;
  std::filesystem::create_directories(drive.path() + "PPE/KVZ");
  WriteFile(drive.path() + "PPE/KVZ/XFERS.PCB", "found\r\n");
  RunResult result = View({"--plain", "C:\\ppe\\kvz\\xfers.pcb"}, {"KVZ_DRIVE_C=" + drive.path()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "found\n");
}

}  // namespace
}  // namespace e2e
