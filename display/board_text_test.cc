#include "display/board_text.h"

#include <gtest/gtest.h>

#include "display/render.h"
#include "display/screen_reader.h"

namespace {

// A display file's lines as a caller without ANSI sees them.
std::string Plain(const std::string& file, TextEncoding encoding = TextEncoding::kAuto) {
  return RenderPlain(ReadOntoScreen(file, encoding, MacroView()));
}

// The same text in code page 437 ("\x9A" Ü, "\x81" ü) and in UTF-8 reads the same, each line
// by its own bytes; art that is UTF-8 by chance stays art where the file's other lines are
// code page 437.
TEST(BoardText, EachLineOfADisplayFileIsUtf8OrCodePage437) {
  const std::string art = "\xC9\xCD\xCD\xBB\r\n";  // ╔══╗, no UTF-8
  struct Case {
    const char* name;
    std::string file;
    std::string plain;
  } cases[] = {
      {"code page 437", "J\x9ARGEN M\x9ALLER\r\n", "JÜRGEN MÜLLER\n"},
      {"UTF-8", "J\xC3\x9CRGEN M\xC3\xBCller\r\n", "JÜRGEN Müller\n"},
      {"a log carried over: both, a line each", art + "J\x9ARGEN\r\n" + "J\xC3\x9CRGEN\r\n" + art,
       "╔══╗\nJÜRGEN\nJÜRGEN\n╔══╗\n"},
      {"art by chance at a line's end", art + "Files \xDB\xB0\r\n" + "Last \xCD\xBB\r\n",
       "╔══╗\nFiles █░\nLast ═╗\n"},
      {"alone, a pair of box characters is art too", "Files \xDB\xB0\r\n", "Files █░\n"},
      {"beside UTF-8 lines, the same pair is UTF-8", "Caf\xC3\xA9\r\n\xC3\xBC\r\n", "Café\nü\n"},
      {"a word in Cyrillic is no art", art + "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD\r\n",
       "╔══╗\nиван\n"},
      {"a forbidden code point becomes U+FFFD",
       "a\xC2\x85"
       "b\xEF\xBF\xBF\r\n",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.file), c.plain) << c.name;
  EXPECT_EQ(Plain("J\xC3\x9CRGEN\r\n", TextEncoding::kCp437), "J├£RGEN\n");
  EXPECT_EQ(Plain("\xDB\xB0\r\n", TextEncoding::kUtf8), "۰\n");
  EXPECT_EQ(Plain("J\x9ARGEN\r\n", TextEncoding::kUtf8), "J\xEF\xBF\xBDRGEN\n");
}

// Art beside a word and a UTF-8 name beside letters are the same shape of bytes (a pair of
// box or block bytes after a letter): what the pair reads as in UTF-8 tells them apart, in a
// file of code page 437 art, the list's usual template.
TEST(BoardText, ArtStaysArtAndNamesStayNames) {
  const std::string art = "@X0E\xC9\xCD\xCD\xBB\r\n";  // ╔══╗, code page 437
  struct Case {
    std::string line;
    std::string plain;
  } cases[] = {
      {"@X0C red\xDB\xB0", " red█░"},  // would read as an Arabic digit
      {"Files\xCD\xBB", "Files═╗"},    // as a Greek letter
      {"\xDB\xB0 red", "█░ red"},      // before the word
      {"2\xC9\xBB", "2╔╗"},            // as an IPA letter
      {"J\xC3\xBCrgen", "Jürgen"},     // ü
      {"Bj\xC3\xB6rn", "Björn"},       // ö
      {"Jos\xC3\xA9", "José"},         // é: no pair of art bytes at all
      {"\xC3\xBC", "├╝"},              // a lone letter in art reads as art
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Plain(art + c.line + "\r\n"), "╔══╗\n" + c.plain + "\n") << c.plain;
  }
}

TEST(BoardText, ALogsFieldIsUtf8ByItsOwnBytes) {
  struct Case {
    std::string field;
    bool utf8;
  } cases[] = {
      {"JOHN DOE", false},         {"J\x9ARGEN", false},   {"J\xC3\x9CRGEN", true},
      {"\xDB\xB0", true},          {"\xC3", false},        {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false}, {"\xE2\x82\xAC", true}, {"\xC0\xAF", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FieldIsUtf8(c.field, TextEncoding::kAuto), c.utf8) << c.field;
  EXPECT_FALSE(FieldIsUtf8("J\xC3\x9CRGEN", TextEncoding::kCp437));
  EXPECT_TRUE(FieldIsUtf8("J\x9ARGEN", TextEncoding::kUtf8));
}

TEST(BoardText, ForbiddenCodePoints) {
  for (uint32_t forbidden : {0x00u, 0x1Fu, 0x7Fu, 0x85u, 0x92u, 0x9Fu, 0xD800u, 0xDFFFu, 0xFDD0u,
                             0xFDEFu, 0xFFFEu, 0xFFFFu, 0x1FFFFu, 0x10FFFFu})
    EXPECT_TRUE(IsForbiddenCodePoint(forbidden)) << forbidden;
  for (uint32_t allowed :
       {0x09u, 0x0Au, 0x0Du, 0x20u, 0x7Eu, 0xA0u, 0xFDCFu, 0xFDF0u, 0xFFFDu, 0x10000u, 0x10FFFDu})
    EXPECT_FALSE(IsForbiddenCodePoint(allowed)) << allowed;
}

}  // namespace
