#include "display/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "display/render.h"
#include "display/screen_reader.h"

namespace {

std::string Plain(const std::string& file, const MacroView& macros = MacroView()) {
  return RenderPlain(ReadOntoScreen(file, TextEncoding::kAuto, macros));
}

std::string Blanks(int count) { return std::string(count, ' '); }

TEST(Screen, TheCursorMovesAsOnACallersScreen) {
  struct Case {
    const char* name;
    std::string file;
    std::string plain;
  } cases[] = {
      {"forward over blanks", "a\x1b[5Cb", "a     b\n"},
      {"back", "abc\x1b[2Dx", "axc\n"},
      {"up and down", "one\r\ntwo\x1b[Ax\x1b[2By", "onex\ntwo\n    y\n"},
      {"to a row and column", "\x1b[2;5Hx\x1b[1;1fy", "y\n    x\n"},
      {"to a column", "\x1b[10Gx", Blanks(9) + "x\n"},
      {"never off the screen", "\x1b[99999Cx\x1b[99999D\x1b[99999Ay", "y" + Blanks(78) + "x\n"},
      {"the last row at most", "\x1b[99999;99999Hx", std::string(24, '\n') + Blanks(79) + "x\n"},
      {"the display erased, the cursor kept", "abc\r\nd\x1b[2Jx", "\n x\n"},
      {"to the display's end", "abc\r\ndef\x1b[1;2H\x1b[J", "a\n"},
      {"to the row's end", "abcdef\x1b[3D\x1b[K", "abc\n"},
      {"to the cursor", "abcdef\x1b[3D\x1b[1K", "    ef\n"},
      {"a saved cursor",
       "a\x1b[sbc\x1b[ux\x1b"
       "7yz\x1b"
       "8w",
       "axwz\n"},
      {"the board clears and goes home", "abc\r\nxyz@CLS@n", "n\n"},
      {"the board to a column", "ab@POS:20@x", "ab" + Blanks(17) + "x\n"},
      {"the board erases to the row's end", "abcdef\x1b[3D@CLREOL@", "abc\n"},
      {"backspace, bell and tab", "ab\bx\ac\td", "axc     d\n"},
      {"other controls are glyphs", "\x03\x16\x7f\x01", "♥▬⌂☺\n"},
      {"a lone LF goes down, a lone CR back", "one\ntwo\rT", "one\nT  two\n"},
      {"other sequences do nothing",
       "a\x1b[?25lb\x1b]0;title\x07"
       "c\x1b(Bd\x1b[0;0;13pe\x1b[6nf\x1b"
       "cg",
       "abcdefg\n"},
      {"a sequence cut by the line's end", "a\x1b[12\r\nb", "a\nb\n"},
      {"a Ctrl-Z ends the text",
       "shown\r\n\x1a"
       "not\r\n",
       "shown\n"},
      {"macros as written", "@USER@ @PAUSE@", "@USER@ @PAUSE@\n"},
      {"blank lines stay, the last line end adds none", "a\r\n\r\n\r\nb\r\n\r\n", "a\n\n\nb\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.file), c.plain) << c.name;
}

TEST(Screen, TextWrapsAtThe80thColumn) {
  std::string eighty(80, 'x');
  EXPECT_EQ(Plain(std::string(100, 'x')), eighty + "\n" + std::string(20, 'x') + "\n");
  // A full row and its CR LF take one row: the wrap waits for the next character.
  EXPECT_EQ(Plain(eighty + "\r\nnext"), eighty + "\nnext\n");
  EXPECT_EQ(Plain(eighty + "\bb"), std::string(78, 'x') + "bx\n");
  EXPECT_EQ(Plain(eighty + "\x1b[K\tz"), eighty + "\nz\n");
}

TEST(Screen, KeepsABoundedHistory) {
  std::string file;
  for (int n = 0; n < 3000; ++n) file += "line " + std::to_string(n) + "\r\n";
  Screen screen = ReadOntoScreen(file, TextEncoding::kAuto, MacroView());
  ASSERT_EQ(screen.RowCount(), kHistoryRows + kScreenRows - 1);
  EXPECT_EQ(screen.Row(0).cells[5].character, U'1');  // "line 1976"
  std::string plain = RenderPlain(screen);
  EXPECT_EQ(plain.substr(0, 10), "line 1976\n");
  EXPECT_EQ(plain.substr(plain.size() - 10), "line 2999\n");
}

// The attribute of the first "a" on the first row.
uint8_t AttributeOfA(const std::string& file) {
  Screen screen = ReadOntoScreen(file, TextEncoding::kAuto, MacroView());
  for (const Cell& cell : screen.Row(0).cells)
    if (cell.character == U'a') return cell.attribute;
  return 0xFF;
}

TEST(Screen, ColoursAsTheBoardSendsThem) {
  struct Case {
    std::string file;
    uint8_t attribute;
  } cases[] = {
      {"@X1Fa", 0x1F},
      {"\x1b[1;34ma", 0x09},
      {"\x1b[5;41ma", 0xC7},          // blink as the bright background
      {"\x1b[31;7ma", 0x40},          // reverse
      {"\x1b[7m\x1b[32ma", 0x20},     // colours set under reverse stay swapped
      {"\x1b[1;31m\x1b[22ma", 0x04},  // bold off
      {"\x1b[93;104ma", 0x9E},        // the bright ones by number
      {"@X1E\x1b[0ma", 0x07},         // reset
      {"@X1E\x1b[ma", 0x07},          // reset, without a number
      {"\x1b[38;5;5;1ma", 0x0F},      // a 256-colour choice: its 5 is no blink
      {"@X1E@X00@X4Cx@XFFa", 0x1E},   // @X00 keeps the colour for @XFF
      {"@X8Fa", 0x8F},                // @X with a blinking background
      {"@X1f@XG0a", 0x07},            // no codes: lower case, no hex digit
      {"\x1b[99999999999999999999ma", 0x07},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeOfA(c.file), c.attribute) << c.file;
  // An erase fills with the current background, and shows.
  Screen erased = ReadOntoScreen("\x1b[44m\x1b[2K", TextEncoding::kAuto, MacroView());
  ASSERT_EQ(erased.RowCount(), 1u);
  EXPECT_EQ(erased.Row(0).cells[79].attribute, 0x17);
  EXPECT_EQ(ShownLength(erased.Row(0)), 80);
}

TEST(Screen, ThePublicSeesOnlyTheInformationMacros) {
  MacroView public_view{false, {{"BOARDNAME", "Night Owl"}, {"SYSOPNAME", "A\x01\xc3(Z"}}};
  EXPECT_EQ(Plain("[@BOARDNAME@][@BOARDNAME:3@][@SYSOPNAME:7@][@USER@]@PAUSE@.", public_view),
            "[Night Owl][Nig][A\xEF\xBF\xBD\xEF\xBF\xBD(Z  ][].\n");
  // Its screen codes act only for a caller: the public's colours come from @X alone.
  EXPECT_EQ(Plain("ab@POS:5@x@CLS@y@CLREOL@", public_view), "abxy\n");
}

}  // namespace
