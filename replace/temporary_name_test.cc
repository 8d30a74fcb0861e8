/*
 * Checks the name formats against fixed examples, including buffers one byte too small, and then
 * where the folder part of a path ends. The table runs both recognisers on each name, so a name of
 * one format must also be refused by the other.
 */
#include "replace/temporary_name.h"

#include <gtest/gtest.h>

#include <string>

namespace replace {
namespace {

TEST(TemporaryName, EachFormatMatchesOnlyItsOwnNames) {
  char name[64];
  ASSERT_TRUE(FormatLongTemporaryName("/bbs/xfers.pcb", 4242, 1, name, sizeof name));
  EXPECT_STREQ(name, "/bbs/xfers.pcb.4242-1.tmp");
  // The name has 25 characters and needs 26 bytes with its NUL, so 25 is one too few.
  EXPECT_FALSE(FormatLongTemporaryName("/bbs/xfers.pcb", 4242, 1, name, 25));
  ASSERT_TRUE(FormatShortTemporaryName("C:\\PCB\\XFERS.PCB", "\\/:", 0x0A1B2, name, sizeof name));
  EXPECT_STREQ(name, "C:\\PCB\\KVZ0A1B2.TMP");
  ASSERT_TRUE(FormatShortTemporaryName("C:XFERS.PCB", "\\/:", 0xFFFFF, name, sizeof name));
  EXPECT_STREQ(name, "C:KVZFFFFF.TMP");
  // "C:\KVZ00001.TMP" has 15 characters, which leaves no room for the NUL.
  EXPECT_FALSE(FormatShortTemporaryName("C:\\XFERS.PCB", "\\/:", 1, name, 15));

  struct Case {
    const char* file_name;
    bool long_one;
    bool short_one;
  } cases[] = {
      {"xfers.pcb.4242-1.tmp", true, false}, {"xfers.pcb.4242-.tmp", false, false},
      {"xfers.pcb.-1.tmp", false, false},    {"xfers.pcb.12-3.tmp.x", false, false},
      {"xfers.pcbx.1-2.tmp", false, false},  {"xfers.pcb", false, false},
      {"KVZ0A1B2.TMP", false, true},         {"KVZ0a1b2.TMP", false, false},
      {"KVZ12.TMP", false, false},           {"KVZ0A1B2X.TMP", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLongTemporaryNameOf(c.file_name, "xfers.pcb"), c.long_one) << c.file_name;
    EXPECT_EQ(IsShortTemporaryName(c.file_name), c.short_one) << c.file_name;
  }
}

TEST(TemporaryName, TheFolderEndsAtTheLastSeparatorOfTheHost) {
  EXPECT_EQ(FolderLength("C:\\PCB\\XFERS.PCB", "\\/:"), 7u);
  // A drive letter's colon ends the folder part even without a backslash.
  EXPECT_EQ(FolderLength("C:XFERS.PCB", "\\/:"), 2u);
  EXPECT_EQ(FolderLength("/bbs/a:b\\xfers.pcb", "/"), 5u);  // POSIX names may hold ':' and '\'
  EXPECT_EQ(FolderLength("xfers.pcb", "/"), 0u);
}

}  // namespace
}  // namespace replace
