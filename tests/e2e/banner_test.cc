/*
 * Runs the built program and checks its first output and its exit code: the banner, the usage
 * line, help and version, and when colour is sent. Plain runs capture both streams through
 * e2e::Run; the tests that need a terminal use RunOnTerminal instead. Several tests leave PCBDAT
 * out, so the run stops at the first setting with exit code 10 and needs no board files.
 */
#include <gtest/gtest.h>

#include "tests/e2e/board.h"

namespace e2e {
namespace {

class WrongArgumentCount : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(WrongArgumentCount, ShowsBannerAndUsageAndTouchesNothing) {
  TempFolder cwd_like;
  // PCBDAT names a file that is not there, so a run that went past the argument check would end
  // with another message.
  RunResult result = e2e::Run(GetParam(), {"PCBDAT=" + cwd_like.path() + "PCBOARD.DAT"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, std::string(kBanner) + kUsageLine);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(ListFolder(cwd_like.path()).empty());
}

// No arguments, and two of them: --help together with --version counts as two, so neither is
// answered.
INSTANTIATE_TEST_SUITE_P(Arguments, WrongArgumentCount,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"/tmp/a/", "/tmp/b/"},
                                         std::vector<std::string>{"--help", "--version"}));

TEST(Banner, HelpAndVersionAnswerOnStandardOutput) {
  RunResult version = e2e::Run({"--version"}, {});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "kvz-xfer 2.0\n");
  EXPECT_EQ(version.err, "");
  RunResult help = e2e::Run({"--help"}, {});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 tests only the start of the text.
  EXPECT_EQ(help.out.rfind("Usage: kvz-xfer BaseDir\n", 0), 0u) << help.out;
  for (const char* part : {"PCBDAT", "KVZ_DRIVE_C", "NO_COLOR", "KVZ-XFER.CFG", "kvz-xfer.pcb",
                           "xfers.pcb", "Exit codes:", "kvz-xfer(1)"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

TEST(Banner, OneArgumentGoesOnToTheSettings) {
  // BaseDir need not exist, because PCBDAT is looked up before any file in BaseDir is opened.
  RunResult result = e2e::Run({"/nonexistent/"}, {});
  EXPECT_EQ(result.exit_code, 10);
  EXPECT_EQ(result.err, std::string(kBanner) +
                            "ERROR: Environment variable \"PCBDAT\" not set, aborting ...\n\n");
  EXPECT_EQ(result.out, "");
}

TEST(Banner, NoEscapeBytesWhenTheScreenIsNoTerminal) {
  // TERM names a terminal that has colours, so only the captured stream can be the reason for
  // their absence.
  RunResult result = e2e::Run({"/nonexistent/"}, {"TERM=xterm"});
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
}

TEST(Banner, ColoursOnATerminal) {
  SKIP_FOR_WINDOWS_BUILD("a pseudo-terminal");
  RunResult result = RunOnTerminal({"/nonexistent/"}, {"TERM=xterm"});
  EXPECT_EQ(result.exit_code, 10);
  // The terminal turns each LF into CR LF on its way to the screen.
  EXPECT_EQ(result.err,
            "\x1b[39m\r\n"
            "--------------------------------------------------\r\n"
            " quorvil vemtrak v2.OO, external list compiler\r\n"
            " written for sysops of PCBoard systems; free to use\r\n"
            "--------------------------------------------------\r\n"
            "\x1b[91mERROR: Environment variable \"PCBDAT\" not set, aborting ...\r\n\r\n"
            "\x1b[39m");
}

TEST(Banner, NoColourOnATerminalWhenAskedNotTo) {
  SKIP_FOR_WINDOWS_BUILD("a pseudo-terminal");
  // Either variable alone is enough to switch colour off.
  for (const char* variable : {"NO_COLOR=1", "TERM=dumb"}) {
    RunResult result = RunOnTerminal({"/nonexistent/"}, {variable});
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << variable;
    EXPECT_EQ(result.exit_code, 10) << variable;
  }
}

}  // namespace
}  // namespace e2e
