/*
 * Checks the settings file parser on whole texts: what it must accept and how it splits it, then
 * what it must refuse and how it words the refusal.
 */
#include "watch/settings_file.h"

#include <gtest/gtest.h>

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// Blanks around a value go, but quotes stay part of it. The cases also cover CRLF line ends, an
// empty value and a last line without a line end; PAGE_TITLE=#1 shows that "#" begins a comment
// only at the start of a line.
TEST(SettingsFile, BackslashesAndQuotesAreTakenLiterally) {
  struct Case {
    std::string text;
    Variables variables;
    std::string base_dir;
  } cases[] = {
      {"PCBDAT=C:\\PCB\\MAIN\\PCBOARD.DAT\nKVZ_BASEDIR=C:\\PPE\\KVZ\\\nKVZ_DRIVE_C=/srv/bbs/c\n",
       {{"PCBDAT", "C:\\PCB\\MAIN\\PCBOARD.DAT"},
        {"KVZ_BASEDIR", "C:\\PPE\\KVZ\\"},
        {"KVZ_DRIVE_C", "/srv/bbs/c"}},
       "C:\\PPE\\KVZ\\"},
      {"# a comment\r\n\r\n  KVZ_BASEDIR = 'C:\\A B\\'  \r\n",
       {{"KVZ_BASEDIR", "'C:\\A B\\'"}},
       "'C:\\A B\\'"},
      {"KVZ_BASEDIR=", {{"KVZ_BASEDIR", ""}}, ""},
      {"NO_COLOR=1\nKVZ_WATCH_QUIET_MS=50", {{"NO_COLOR", "1"}, {"KVZ_WATCH_QUIET_MS", "50"}}, ""},
      {"PAGE=/var/www/bbs/transfers.html\nBOARDNAME=Night Owl BBS\nSYSOPNAME=Ann\nPAGE_TITLE=#1",
       {{"PAGE", "/var/www/bbs/transfers.html"},
        {"BOARDNAME", "Night Owl BBS"},
        {"SYSOPNAME", "Ann"},
        {"PAGE_TITLE", "#1"}},
       ""},
  };
  for (const Case& c : cases) {
    SettingsFile settings;
    std::string error;
    ASSERT_TRUE(ParseSettingsFile(c.text, &settings, &error)) << c.text << error;
    EXPECT_EQ(settings.variables, c.variables) << c.text;
    EXPECT_EQ(settings.base_dir, c.base_dir) << c.text;
  }
}

// The bad line is the second in each text, after one that is valid. "export KVZ_DRIVE_C" fails
// because the whole text before "=" is taken as the name.
TEST(SettingsFile, AnUnknownLineIsNamedWithItsNumber) {
  for (const char* text : {"PCBDAT=x\nPATH=/bin\n", "PCBDAT=x\nexport KVZ_DRIVE_C=/c\n",
                           "PCBDAT=x\nKVZ_DRIVE_1=/c\n", "PCBDAT=x\njust words\n"}) {
    SettingsFile settings;
    std::string error;
    EXPECT_FALSE(ParseSettingsFile(text, &settings, &error)) << text;
    // Only the start of the message is compared, so the list of names after it can grow freely.
    EXPECT_EQ(error.rfind("line 2: \"", 0), 0u) << error;
  }
}

}  // namespace
