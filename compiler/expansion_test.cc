/*
 * Checks ExpandLine through a small fixture that holds an entry table, two labels and the
 * counters. A line goes in as std::string, is expanded in place as a String255 and comes back for
 * comparison. The counters live as long as the fixture, so within one test the order of the Expand
 * calls decides which entry a macro shows.
 */
#include "compiler/expansion.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

std::string Text(const String255& s) {
  return std::string(reinterpret_cast<const char*>(s.Bytes()), static_cast<size_t>(s.Length()));
}

String255 Make(const std::string& text) {
  String255 s;
  s.Assign(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return s;
}

struct Expansion {
  std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
  DirectionLabels labels = {"DL", "UL"};
  MacroCounters counters;

  explicit Expansion(std::initializer_list<const char*> entries) {
    // The index is used before loaded grows, so the first entry lands in slots[0] and is what
    // counter value 1 fetches.
    for (const char* entry : entries) table->slots[table->loaded++] = entry;
  }
  std::string Expand(const std::string& line) {
    String255 text = Make(line);
    ExpandLine(text, *table, labels, counters);
    return Text(text);
  }
};

TEST(ExpandLine, FillsEveryMacroFromItsOwnCounter) {
  Expansion x({"(U),ANN,01-02-96,10:00,A.ZIP,Z,0,900", "(D),BOB,02-03-96,11:00,B.ZIP,X,1,800"});
  EXPECT_EQ(x.Expand("%DIR% %USER% %DATE% %TIME% %FILE% %P% %DONTKNOW%"),
            "UL ANN 01-02-96 10:00 A.ZIP Z 0");
  EXPECT_EQ(x.Expand("no macros, 100% plain"), "no macros, 100% plain");
  // Only %USER% and %DIR% move on to 3 here; %FILE% stays at 2, which is why the next call still
  // gets B.ZIP.
  EXPECT_EQ(x.Expand("%USER%|%DIR%"), "BOB|DL");
  // Past the loaded entries: empty fields and the download label.
  EXPECT_EQ(x.Expand("[%USER%][%DIR%][%FILE%]"), "[][DL][B.ZIP]");
  EXPECT_EQ(x.Expand("[%FILE%]"), "[]");
}

TEST(ExpandLine, TwoOccurrencesTakeSuccessiveEntries) {
  Expansion x({"(D),ANN", "(D),BOB", "(D),CID"});
  EXPECT_EQ(x.Expand("%USER%"), "ANN");
  EXPECT_EQ(x.Expand("%USER% and %USER%"), "BOB and CID");
}

TEST(ExpandLine, OnlyExactMacroNamesAreReplaced) {
  Expansion x({"(U),ANN"});
  EXPECT_EQ(x.Expand("%dir% %CPS% %User% %DIR %"), "%dir% %CPS% %User% %DIR %");
}

TEST(ExpandLine, OnlyExactlyUMarksAnUpload) {
  // A field with no comma after it counts too: the last entry is a bare (U) and gives UL.
  Expansion x({"(U),A", "(U) ,B", "(u),C", ",D", "", "(U)"});
  EXPECT_EQ(x.Expand("%DIR%%DIR%%DIR%%DIR%%DIR%%DIR%"), "ULDLDLDLDLUL");
}

TEST(ExpandLine, TextBroughtInIsOpenToLaterMacros) {
  // Macros are replaced in table order, so %DIR% gives <%USER%>, that gives <%FILE%>, and %FILE%
  // then finds F.ZIP.
  Expansion x({"(U),%FILE%,d,t,F.ZIP"});
  x.labels.upload = "<%USER%>";
  EXPECT_EQ(x.Expand("%DIR%"), "<F.ZIP>");
}

TEST(ExpandLine, CallersTextIsShownAsText) {
  struct Case {
    std::string field;
    std::string shown;
  } cases[] = {
      {"@HANGUP@.ZIP", "?HANGUP?.ZIP"},
      {"@X4FBOB", "?X4FBOB"},
      {"\x1b[2J", "?[2J"},
      {std::string("a\x07"
                   "b\x08"
                   "c\0d\te\x7f"
                   "f",
                   11),
       "a?b?c?d?e?f"},
      {"b\n(U)", "b?(U)"},
      {"M\x9aLLER \xc9\xcd\xbb\xff", "M\x9aLLER \xc9\xcd\xbb\xff"},
  };
  for (const Case& c : cases) {
    Expansion x({""});
    // The bytes go in through Make because one field holds a zero byte, at which a C string would
    // end.
    x.table->slots[0] = Make("(D)," + c.field);
    x.labels.download = "@X1F@CLS@";
    EXPECT_EQ(x.Expand("@X0E%USER%|%DIR%"), "@X0E" + c.shown + "|@X1F@CLS@") << c.shown;
  }
}

TEST(ExpandLine, TheLineIsCutAt255) {
  Expansion x({std::string("(D),").append(115, 'u').c_str(), "(D),v"});
  std::string line = std::string(200, '.') + "%USER%|%USER%";
  // 200 dots and 115 u make 315 characters, so 55 u survive the cut and the rest of the line is
  // lost.
  EXPECT_EQ(x.Expand(line), std::string(200, '.') + std::string(55, 'u'));
  EXPECT_EQ(x.counters.next[1], 2) << "the second occurrence was cut away before its turn";
}

TEST(ExpandLine, AFieldHoldingItsOwnMacroMovesOnToTheNextEntry) {
  Expansion x({"(D),%USER%", "(D),BOB"});
  EXPECT_EQ(x.Expand("%USER%"), "BOB");
}

TEST(ExpandLine, SelfReferentialLabelsEnd) {
  struct Case {
    const char* label;
    std::string line;
    std::string expected;
  } cases[] = {
      // The same line again at once: it is kept as it is.
      {"%DIR%", "a%DIR%b", "a%DIR%b"},
      // The rules end by themselves once the cut eats the macro: their result exactly.
      {"<%DIR%>", "%DIR%", std::string(251, '<') + "%DIR"},
      // Growing until the cut, then the same full line again and again.
      {"%DIR%x", "%DIR%", "%DIR%" + std::string(250, 'x')},
      // Shrinking lines always end.
      {"%DIR", "%DIR%%", "%DIR"},
  };
  for (const Case& c : cases) {
    // With nothing loaded, counter 1 is already past the table, so these cases go straight to
    // ReplaceWithFixedText.
    Expansion x({});
    x.labels.download = c.label;
    EXPECT_EQ(x.Expand(c.line), c.expected) << c.label;
  }
}

TEST(ExpandLine, AnUploadLabelHoldingDirEnds) {
  // Two entries give %DIR%! and then %DIR%!!; the third turn is past the table and takes the
  // download label.
  Expansion x({"(U),A", "(U),B"});
  x.labels.upload = "%DIR%!";
  x.labels.download = "D";
  EXPECT_EQ(x.Expand("%DIR%"), "D!!");
}

}  // namespace
