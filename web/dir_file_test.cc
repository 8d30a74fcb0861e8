/*
 * Tests the scan of a DIR file from memory and from disk. FileLine and More build the two kinds of
 * line a listing is made of, and Listed turns a scan's result into one string, so that a table of
 * small texts can be compared in one step. The block test takes the in-memory scan as its
 * yardstick: both readings of the same random text have to give equal maps. The last test passes
 * one map through two scans in turn.
 */
#include "web/dir_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/temp_folder.h"

namespace {

// A file's line as a board writes it: the name in columns 1-12, the size right-aligned to
// column 21, the date in columns 24-31, the description from column 34.
std::string FileLine(const std::string& name, const std::string& size,
                     const std::string& description) {
  // The padding counts are unsigned, so a name may have at most 12 characters and a size at most
  // 9: one more would wrap the count to a huge length. "A.ZIP" gets 7 blanks and "1" gets 8, which
  // puts the digit at offset 20, column 21.
  std::string line = name + std::string(12 - name.size(), ' ');
  line += std::string(9 - size.size(), ' ') + size + "  12-22-26  " + description + "\r\n";
  return line;
}

// The scan asks only that blanks alone stand before the "|", so their number is free; the blank
// after the bar is trimmed off the description.
std::string More(const std::string& text) { return std::string(31, ' ') + "| " + text + "\r\n"; }

// Each wanted name's listing as "NAME size: line / line", in name order.
std::string Listed(const std::string& dir, const std::vector<std::string>& wanted) {
  std::map<std::string, DirListing> found;
  FindListings(dir, wanted, &found);
  std::string shown;
  for (const auto& [name, listing] : found) {
    shown += name + " " + std::to_string(listing.size) + ":";
    // The closing " /" makes an empty description line show up too.
    for (const std::string& line : listing.description) shown += " " + line + " /";
    shown += ";";
  }
  return shown;
}

TEST(DirFile, ListsTheWantedFilesWithTheirDescriptions) {
  // The "%" line starts in column 1, so the scan looks it up as a name, cut to 12 characters, and
  // drops it as not wanted.
  const std::string header = "%C:\\PCB\\GEN\\DIRHEAD\r\n\r\n  New uploads of the week\r\n";
  struct Case {
    const char* name;
    std::string dir;
    std::vector<std::string> wanted;
    std::string listed;
  } cases[] = {
      {"a description on lines of its own",
       header + FileLine("GAME.ZIP", "123456", "A space game") + More("with sound") +
           More("for VGA") + FileLine("OTHER.ARJ", "10", "Not wanted"),
       {"GAME.ZIP"},
       "GAME.ZIP 123456: A space game / with sound / for VGA /;"},
      {"the sysop's text ends a description, and its | lines belong to none",
       FileLine("A.ZIP", "1", "first") + "  a header\r\n" + More("no file's") +
           FileLine("B.ZIP", "22", "second") + More("its own"),
       {"A.ZIP", "B.ZIP"},
       "A.ZIP 1: first /;B.ZIP 22: second / its own /;"},
      {"another file's line ends it too",
       FileLine("A.ZIP", "1", "first") + FileLine("C.ZIP", "3", "") + More("C's, not A's"),
       {"A.ZIP"},
       "A.ZIP 1: first /;"},
      {"matched without regard to case, a folder left out",
       FileLine("game.zip", "5", "lower"),
       {DirName("C:\\UP\\Game.Zip")},
       "GAME.ZIP 5: lower /;"},
      {"a size that is no number: no file's line",
       FileLine("BAD.ZIP", "12x4", "bad") + More("nowhere") + FileLine("OK.ZIP", "7", "ok"),
       {"BAD.ZIP", "OK.ZIP"},
       "OK.ZIP 7: ok /;"},
      {"listed twice: the first listing, and the second's lines go nowhere",
       FileLine("TWO.ZIP", "1", "first") + FileLine("TWO.ZIP", "2", "second") + More("second's") +
           FileLine("X.ZIP", "9", "x"),
       {"TWO.ZIP", "X.ZIP"},
       "TWO.ZIP 1: first /;X.ZIP 9: x /;"},
      {"a line longer than a board writes is cut, and no more lines than kept",
       FileLine("LONG.ZIP", "1", std::string(400, 'd')),
       {"LONG.ZIP"},
       "LONG.ZIP 1: " + std::string(255, 'd') + " /;"},
      {"the text ends at a Ctrl-Z",
       FileLine("A.ZIP", "1", "a") + "\x1a" + FileLine("Z.ZIP", "2", "z"),
       {"A.ZIP", "Z.ZIP"},
       "A.ZIP 1: a /;"},
      {"a line cut short, no size, no date",
       "SHORT.ZIP    12\r\nNODATE.ZIP      3  12/22/26  x\r\n",
       {"SHORT.ZIP", "NODATE.ZIP"},
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(c.dir, c.wanted), c.listed) << c.name;
  // 40 description lines, "0" on the file's line and "1" to "39" below it: "0" to "23" fill the 24
  // kept.
  std::string many = FileLine("MANY.ZIP", "1", "0");
  for (int n = 1; n < 40; ++n) many += More(std::to_string(n));
  std::map<std::string, DirListing> found;
  FindListings(many, {"MANY.ZIP"}, &found);
  EXPECT_EQ(found["MANY.ZIP"].description.size(), kMostDescriptionLines);
}

// A DIR file read from the disk a block at a time lists what it lists read whole: lines
// across blocks, a CR LF split between two, lines longer than a block keeps of them.
TEST(DirFile, ReadInBlocksAsReadWhole) {
  TempFolder folder;
  const std::string path = folder.path() + "UPLOAD.DIR";
  std::srand(9);
  std::vector<std::string> wanted;
  // Every 97th name, F0.ZIP to F3783.ZIP, spreads the wanted files over the text; one whose number
  // a round does not reach is absent from both maps.
  for (int n = 0; n < 40; ++n) wanted.push_back("F" + std::to_string(n * 97) + ".ZIP");
  for (int round = 0; round < 6; ++round) {
    std::string dir;
    for (int n = 0; dir.size() < 700 * 1024; ++n) {
      dir += FileLine("F" + std::to_string(n) + ".ZIP", std::to_string(n),
                      "file " + std::to_string(n));
      if (std::rand() % 3 == 0) dir += More("more of " + std::to_string(n));
      // At 3000 bytes or more, such a line exceeds the 1024 bytes of an unended line that are
      // carried to the next block; its first 255 description bytes must come out the same all the
      // same.
      if (std::rand() % 500 == 0) dir += More(std::string(3000 + std::rand() % 300000, 'x'));
      if (std::rand() % 200 == 0) dir += std::string(std::rand() % 7, '\r');
    }
    // Binary mode keeps the CRs and LFs as built, and the temporary stream closes at the end of
    // this statement, so the text is on disk before it is read back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << dir;
    std::map<std::string, DirListing> whole, blocks;
    FindListings(dir, wanted, &whole);
    ASSERT_EQ(FindListingsInFile(path, wanted, &blocks), 0);
    // Compared before the loop, because blocks[name] adds an empty listing for a name that is
    // lacking.
    ASSERT_EQ(blocks.size(), whole.size()) << round;
    for (const auto& [name, listing] : whole) {
      EXPECT_EQ(blocks[name].description, listing.description) << name;
      EXPECT_EQ(blocks[name].size, listing.size) << name;
    }
  }
  std::map<std::string, DirListing> none;
  EXPECT_NE(FindListingsInFile(folder.path() + "GONE.DIR", wanted, &none), 0);
}

// The first DIR file that lists a file gives its listing: a later one adds only the rest.
TEST(DirFile, TheFirstFileThatListsItGivesItsListing) {
  std::map<std::string, DirListing> found;
  FindListings(FileLine("A.ZIP", "1", "from the first"), {"A.ZIP", "B.ZIP"}, &found);
  // A.ZIP is already in the map, so its second line opens no listing and its size of 2 is ignored.
  FindListings(FileLine("A.ZIP", "2", "from the second") + FileLine("B.ZIP", "3", "b"),
               {"A.ZIP", "B.ZIP"}, &found);
  EXPECT_EQ(found["A.ZIP"].description, std::vector<std::string>{"from the first"});
  EXPECT_EQ(found["B.ZIP"].size, 3u);
}

}  // namespace
