/*
 * Checks the byte strings of fixed capacity: how assignment and joining cut text, and how Copy,
 * Pos and equality treat their edge cases. Inputs go through Make, which takes an explicit length,
 * and results come back through Text as std::string for comparison. Tables of cases hold the
 * limits, and a failing row prints its own input.
 */
#include "text/bounded_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <int N>
std::string Text(const BoundedString<N>& s) {
  // The explicit length keeps a NUL byte inside the string, where a plain C string would stop.
  return std::string(reinterpret_cast<const char*>(s.Bytes()), static_cast<size_t>(s.Length()));
}

String255 Make(const std::string& text) {
  String255 s;
  s.Assign(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return s;
}

TEST(BoundedString, AssignmentCutsAtTheCapacity) {
  struct Case {
    size_t length;
    int expected;
    bool truncated;
  } cases[] = {
      {0, 0, false}, {119, 119, false}, {120, 120, false}, {130, 120, true}, {255, 120, true}};
  for (const Case& c : cases) {
    // Make holds up to 255 bytes, so the cut happens in this conversion: 130 becomes 120 and sets
    // the flag, while exactly 120 leaves it clear.
    BoundedString<120> slot = Make(std::string(c.length, 'x'));
    EXPECT_EQ(slot.Length(), c.expected) << c.length;
    EXPECT_EQ(slot.Truncated(), c.truncated) << c.length;
  }
  BoundedString<10> small = "%DONTKNOW%and more";
  EXPECT_EQ(Text(small), "%DONTKNOW%");
}

TEST(BoundedString, JoinsAreCutAt255AfterEveryStep) {
  String255 a = Make(std::string(200, 'a'));
  String255 b = Make(std::string(100, 'b'));
  String255 joined = a + b;
  // 200 + 100 is 300, so only 55 of the b's fit.
  EXPECT_EQ(Text(joined), std::string(200, 'a') + std::string(55, 'b'));
  EXPECT_TRUE(joined.Truncated());
  // Left to right: once full, later parts are lost even if short.
  EXPECT_EQ(Text(a + b + "tail"), Text(joined));
  EXPECT_FALSE((Make("ab") + "cd").Truncated());
  EXPECT_TRUE(BoundedString<120>(joined).Truncated());
}

TEST(BoundedString, CopyFollowsTheIndexRules) {
  String255 s = "abcdefgh";
  struct Case {
    int index;
    int count;
    const char* expected;
  } cases[] = {
      {1, 3, "abc"}, {0, 3, "abc"}, {-7, 2, "ab"}, {3, 1000, "cdefgh"}, {8, 1, "h"},
      {9, 5, ""},    {100, 1, ""},  {2, 0, ""},    {2, -1, ""},         {1, 8, "abcdefgh"},
  };
  for (const Case& c : cases) {
    // Indexes count from 1 and lower ones act as 1, so (-7, 2) gives "ab"; a count past the end
    // stops there.
    EXPECT_EQ(Text(Copy(s, c.index, c.count)), c.expected) << c.index << "," << c.count;
  }
  EXPECT_EQ(Text(Copy(String255(), 1, 1)), "");
}

TEST(BoundedString, PosFindsTheLeftmostOccurrence) {
  struct Case {
    const char* sub;
    const char* s;
    int expected;
  } cases[] = {
      {"", "abc", 0},     {"a", "", 0},           {"a", "abca", 1},           {"ca", "abca", 3},
      {"abcd", "abc", 0}, {"%DIR%", "x%dir%", 0}, {"%DIR%", "%DIR%%DIR%", 1}, {"%P%", "%%P%", 2},
      {"c", "abc", 3},
  };
  for (const Case& c : cases) {
    // Positions count from 1, and 0 means not found or an empty `sub`.
    EXPECT_EQ(Pos(String255(c.sub), String255(c.s)), c.expected) << c.sub << " in " << c.s;
  }
}

TEST(BoundedString, EqualityIsByteForByte) {
  EXPECT_TRUE(String255("(U)") == BoundedString<120>("(U)"));
  EXPECT_FALSE(String255("(U)") == String255("(U) "));
  EXPECT_FALSE(String255("(U)") == String255("(u)"));
  String255 high = Make("\xff\x80");
  EXPECT_TRUE(high == Make("\xff\x80"));
  // 0xff and 0x7f differ only in the top bit, so equality must compare all eight.
  EXPECT_FALSE(high == Make("\x7f\x80"));
  // A truncated value equals its bytes before the truncation: the flag only guards file names.
  EXPECT_TRUE(BoundedString<3>("abcd") == String255("abc"));
}

}  // namespace
