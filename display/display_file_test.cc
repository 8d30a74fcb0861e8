#include "display/display_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pieces of a one-line display file, written as "T:text", "A:1F", "M:@USER@", "C:seq".
std::string Pieces(const std::string& file) {
  std::vector<DisplayLine> lines = ParseDisplayFile(file);
  std::string shown;
  for (const DisplayLine& line : lines) {
    for (const Piece& piece : line) {
      char attribute[3];
      std::snprintf(attribute, sizeof attribute, "%02X", piece.attribute);
      switch (piece.kind) {
        case Piece::Kind::kText:
          shown += "T:" + piece.bytes + " ";
          break;
        case Piece::Kind::kAttribute:
          shown += std::string("A:") + attribute + " ";
          break;
        case Piece::Kind::kMacro:
          shown += "M:" + piece.bytes + " ";
          break;
        case Piece::Kind::kCursor:
          shown += "C:" + piece.bytes.substr(1) + " ";
          break;
      }
    }
    shown += "| ";
  }
  return shown;
}

TEST(ParseDisplayFile, TellsCodesMacrosAndSequencesFromText) {
  struct Case {
    std::string file;
    std::string pieces;
  } cases[] = {
      {"@X1Fa@X07b", "A:1F T:a A:07 T:b | "},
      // @X00 keeps the colour for @XFF; only upper-case hex digits make a code.
      {"@X1E@X00@X4Cr@XFFy", "A:1E A:4C T:r A:1E T:y | "},
      {"@X1f @XG0 @X", "T:@X1f @XG0 @X | "},
      {"@USER@ @DELAY:10@ @POS:5@@CLS@", "M:@USER@ T:  M:@DELAY:10@ T:  M:@POS:5@ M:@CLS@ | "},
      {"a@b@c 100%@ @user@ @@", "T:a@b@c 100%@ @user@ @@ | "},
      {"@ABCDEFGHIJKLMNOPQRSTUVWXYZ@", "T:@ABCDEFGHIJKLMNOPQRSTUVWXYZ@ | "},
      // ANSI colours become attributes; cursor moves stay; the rest is text.
      {"\x1b[1;34mb\x1b[0mn", "A:09 T:b A:07 T:n | "},
      {"\x1b[44;93m", "A:1E | "},
      {"\x1b[5Cx\x1b[2;3H", "C:[5C T:x C:[2;3H | "},
      {"\x1b[2J\x1b[0;0;13p\x1b"
       "c",
       "T:\x1b[2J\x1b[0;0;13p\x1b"
       "c | "},
      {"\x1b[99999999999999999999m", "A:07 | "},
      // DOS lines: CR or CR LF ends one, a lone LF is a byte, a Ctrl-Z ends the text.
      {"a\r\nb\rc\nd\x1a"
       "e\r\n",
       "T:a | T:b | T:c\nd | "},
      {"\r\n\r\n", "| | "},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(c.file), c.pieces) << c.file;
}

TEST(ParseDisplayFile, TheColourCarriesOverToTheNextLine) {
  std::vector<DisplayLine> lines = ParseDisplayFile("@X00@X2Aa\r\nb@USER@\r\n@XFFc");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1][1].attribute, 0x2A);  // the macro is shown in the colour around it
  EXPECT_EQ(lines[2][0].attribute, 0x07);  // @XFF brings back what @X00 saved
}

}  // namespace
