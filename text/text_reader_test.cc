/*
 * Exercises the line reader, and the line writer beside it, against real files in a temporary
 * folder. The fixture writes exact bytes to disk, opens them through `OpenRead` and collects what
 * comes back, so a test compares whole lists of lines or single values. Expected results are error
 * numbers, 0 for success, with contents checked separately. The reader keeps its place between
 * calls, so mixed calls to `ReadInteger`, `SkipLine` and `ReadLineInto` on one file also test
 * where each one stops.
 */
#include "text/text_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/error_numbers.h"
#include "tests/temp_folder.h"
#include "text/replaced_file.h"

namespace {

class TextFileTest : public testing::Test {
 protected:
  // Writes `bytes` to a file and opens it for reading.
  std::unique_ptr<InputTextFile> OpenWith(const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading. Each call overwrites the same "in.txt".
    std::ofstream(dir_ + "in.txt", std::ios::binary) << bytes;
    // On the heap, because the reader carries its whole block inside itself and cannot be copied.
    auto file = std::make_unique<InputTextFile>();
    EXPECT_EQ(file->OpenRead(Name("in.txt")), 0);
    return file;
  }

  String255 Name(const std::string& file) const { return String255((dir_ + file).c_str()); }

  // Every line ReadLineInto gives until AtEnd, into a string of capacity N.
  template <int N>
  std::vector<std::string> ReadAll(const std::string& bytes) {
    auto file = OpenWith(bytes);
    std::vector<std::string> lines;
    for (bool at_end = false;;) {
      EXPECT_EQ(file->AtEnd(&at_end), 0);
      // The bound turns a reader that never reports the end into a failed comparison instead of an
      // endless loop; no case here has that many lines.
      if (at_end || lines.size() > 100) break;
      BoundedString<N> line;
      EXPECT_EQ(file->ReadLineInto(line), 0);
      // The length is passed because a line may hold NUL bytes, at which a plain C string would
      // stop.
      lines.emplace_back(reinterpret_cast<const char*>(line.Bytes()), line.Length());
    }
    return lines;
  }

  // Must stay declared before `dir_`, which is bound to its path. File names are appended to that
  // path without a separator, so it has to end in one.
  TempFolder folder_;
  const std::string& dir_ = folder_.path();
};

using Lines = std::vector<std::string>;

// A CR ends a line whether or not an LF follows: in "a\r\rb" the second CR ends an empty line.
// Only the LF right after a CR is swallowed, so "a\r\n\nb" gives "a" and then "\nb". A line end at
// the very end of the file starts no further line.
TEST_F(TextFileTest, LineRules) {
  // Literals are split after \x1a because a hex escape takes in every hex digit that follows, such
  // as the "cd". The case with a NUL states its length, 6, or the string would end after "a".
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\nb\nc\n", {"a\nb\nc\n"}},
      {"\n", {"\n"}},
      {"a\r\n\nb", {"a", "\nb"}},
      {"a\r\n\r\n", {"a", ""}},
      {"ab\x1a"
       "cd\r\n",
       {"ab"}},
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"\x1a", {}},
      {std::string("a\0b\xff\r\n", 6), {std::string("a\0b\xff", 4)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadAll<255>(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST_F(TextFileTest, LongLinesAreCutAndTheRestSkipped) {
  EXPECT_EQ(ReadAll<3>("abcdef\r\ngh\r\nijkl"), (Lines{"abc", "gh", "ijk"}));
  // Of these 200,000 bytes 5 are kept, and the other 199,995 must be passed over before the line
  // end is found and "next" can be read.
  std::string long_line(200000, 'x');
  EXPECT_EQ(ReadAll<5>(long_line + "\r\nnext"), (Lines{"xxxxx", "next"}));
}

TEST_F(TextFileTest, ReadLineIntoMarksACutLine) {
  auto file = OpenWith("abcdef\r\nabc\r\n");
  // One string serves both reads, so the second must also clear the mark the first one left. "abc"
  // fills all 3 bytes with nothing dropped, and a full string is not a cut one.
  BoundedString<3> line;
  ASSERT_EQ(file->ReadLineInto(line), 0);
  EXPECT_TRUE(line.Truncated());
  ASSERT_EQ(file->ReadLineInto(line), 0);
  EXPECT_FALSE(line.Truncated());
}

// The Ctrl-Z is not consumed: however often the reader is called it stays in front of it, so
// "after" never appears, and reading there is no error.
TEST_F(TextFileTest, ReadingPastTheEndGivesEmptyLines) {
  auto file = OpenWith(
      "only\x1a"
      "after");
  String255 line;
  ASSERT_EQ(file->ReadLineInto(line), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(file->ReadLineInto(line), 0);
    EXPECT_EQ(line.Length(), 0);
    EXPECT_EQ(file->SkipLine(), 0);
  }
  // Starts at 99 so that the 0 must have been stored by the call.
  int16_t value = 99;
  EXPECT_EQ(file->ReadInteger(&value), 0);
  EXPECT_EQ(value, 0);
}

// Blanks and line ends before the token are skipped, while the byte that ends it stays unread:
// after "7" the rest of the line is empty and "label" is not touched. The range check is on 32
// bits, but only the low 16 are kept: 65537 is $10001 and gives 1, 2147483647 is $7FFFFFFF and
// gives -1, and 2147483648 is already out of range.
TEST_F(TextFileTest, ReadInteger) {
  struct Case {
    std::string bytes;
    int error;
    int16_t value;
    std::string rest_of_line;  // what ReadLineInto gives right after
  } cases[] = {
      {"  25 words\r\nnext", 0, 25, " words"},
      {"\r\n7\r\nlabel", 0, 7, ""},
      {"$1F", 0, 31, ""},
      {"$1f", 0, 31, ""},
      {"-5", 0, -5, ""},
      {"+12", 0, 12, ""},
      {"-$10", 0, -16, ""},
      {"", 0, 0, ""},
      {"   \r\n\t", 0, 0, ""},
      {"\x1a"
       "12",
       0, 0, ""},
      {"32767", 0, 32767, ""},
      {"32768", 0, -32768, ""},
      {"65537", 0, 1, ""},
      {"2147483647", 0, -1, ""},
      {"-2147483648", 0, 0, ""},
      {"$7FFFFFFF", 0, -1, ""},
      {"000000000000000000000000000042", 0, 42, ""},
      {"12\x1a"
       "34",
       0, 12, ""},
      {"2147483648", 106, 0, ""},
      {"-2147483649", 106, 0, ""},
      {"$80000000", 106, 0, ""},
      {"12abc", 106, 0, ""},
      {"abc", 106, 0, ""},
      {"+", 106, 0, ""},
      {"-", 106, 0, ""},
      {"$", 106, 0, ""},
      {"$G", 106, 0, ""},
      {"1.5", 106, 0, ""},
      {"--1", 106, 0, ""},
      {"\xff"
       "1",
       106, 0, ""},
      // The token ends after 32 characters; the rest stays for the next read.
      {std::string(32, '1') + "\r\n", 106, 0, ""},
      {"0000000000000000000000000000001234", 0, 12, "34"},
  };
  for (const Case& c : cases) {
    auto file = OpenWith(c.bytes);
    int16_t value = 99;
    EXPECT_EQ(file->ReadInteger(&value), c.error) << testing::PrintToString(c.bytes);
    // After an error neither the value nor the position is compared, so the last two columns of
    // those cases are only fillers.
    if (c.error != 0) continue;
    EXPECT_EQ(value, c.value) << testing::PrintToString(c.bytes);
    String255 rest;
    ASSERT_EQ(file->ReadLineInto(rest), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.Bytes()), rest.Length()),
              c.rest_of_line)
        << testing::PrintToString(c.bytes);
  }
}

TEST_F(TextFileTest, OneTextFileReadsSeveralFilesInTurn) {
  std::ofstream(dir_ + "a", std::ios::binary) << "first file\r\n";
  std::ofstream(dir_ + "b", std::ios::binary) << "second\r\n";
  auto file = std::make_unique<InputTextFile>();
  String255 line;
  ASSERT_EQ(file->OpenRead(Name("a")), 0);
  ASSERT_EQ(file->ReadLineInto(line), 0);
  ASSERT_EQ(file->OpenRead(Name("b")), 0);  // closes "a" first
  ASSERT_EQ(file->ReadLineInto(line), 0);
  EXPECT_TRUE(line == String255("second"));
  ASSERT_EQ(file->Close(), 0);
  // "a" was read earlier and the reader has been closed since, so this open must start again from
  // fresh state.
  ASSERT_EQ(file->OpenRead(Name("a")), 0);
  // The file has a single line, so its last line starts at offset 0. The CR LF at the end does not
  // count as the start of another, empty line.
  ASSERT_EQ(file->SeekToLastLines(1), 0);
  ASSERT_EQ(file->ReadLineInto(line), 0);
  EXPECT_TRUE(line == String255("first file"));
}

TEST_F(TextFileTest, WritesCrLfLinesAndCommitsOnClose) {
  auto file = std::make_unique<OutputTextFile>();
  ASSERT_EQ(file->OpenWrite(Name("out.pcb")), 0);
  // Until `Close` the lines are in a separate file, and the target name must not exist yet.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "out.pcb"));
  String255 high;
  // Six bytes, including an escape and a bare LF, that must arrive unchanged with only CR LF
  // added.
  high.Assign(reinterpret_cast<const uint8_t*>("\xb3\x1b[0m\n"), 6);
  ASSERT_EQ(file->WriteLine("first"), 0);
  ASSERT_EQ(file->WriteLine(""), 0);
  ASSERT_EQ(file->WriteLine(high), 0);
  ASSERT_EQ(file->Close(), 0);
  std::ifstream in(dir_ + "out.pcb", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "first\r\n\r\n\xb3\x1b[0m\n\r\n");
  // One entry in the folder shows that no temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(TextFileTest, OpenErrors) {
  std::filesystem::create_directory(dir_ + "folder");
  std::ofstream(dir_ + "exists", std::ios::binary) << "x";
  auto file = std::make_unique<InputTextFile>();
  EXPECT_EQ(file->OpenRead(Name("missing")), host::kFileNotFound);
  EXPECT_EQ(file->OpenRead(Name("no-folder/missing")), host::kPathNotFound);
  // A regular file used as a folder counts as a missing path, not as a missing file.
  EXPECT_EQ(file->OpenRead(Name("exists/below")), host::kPathNotFound);
  EXPECT_EQ(file->OpenRead(Name("folder")), host::kAccessDenied);
  EXPECT_EQ(file->OpenRead(String255("")), host::kFileNotFound);
  EXPECT_EQ(std::make_unique<OutputTextFile>()->OpenWrite(Name("no-folder/out")),
            host::kPathNotFound);
}

TEST_F(TextFileTest, ACutOrNulNameIsNeverOpened) {
  // A file exists under the name the truncation would leave, and under the part before the NUL.
  std::string prefix = dir_ + std::string(255 - dir_.size(), 'n');
  // The name is exactly 255 characters long, the capacity of a `String255`.
  std::ofstream(prefix, std::ios::binary) << "wrong file";
  std::ofstream(dir_ + "short", std::ios::binary) << "wrong file";
  // None of the appended characters fit, so the text equals `prefix`, the name of an existing
  // file. Only the truncation mark tells the two apart, and the open has to heed it.
  String255 cut = String255(prefix.c_str()) + "KVZ-XFER.CFG";
  ASSERT_TRUE(cut.Truncated());
  auto file = std::make_unique<InputTextFile>();
  EXPECT_EQ(file->OpenRead(cut), host::kFileNotFound);
  EXPECT_EQ(std::make_unique<OutputTextFile>()->OpenWrite(cut), host::kFileNotFound);
  String255 with_nul = Name("short");
  // The length, 5, is given because the text begins with a NUL.
  with_nul.Append(reinterpret_cast<const uint8_t*>("\0.cfg"), 5);
  EXPECT_EQ(file->OpenRead(with_nul), host::kFileNotFound);
  // Still the two files made above: the refused write created nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

// Cuts the sample at every length from 0 to its full size, so the file ends once at each point:
// inside the number, between CR and LF, before and after the Ctrl-Z. The number comes first
// because any cut of it still reads without error: nothing, "3" or "31".
TEST_F(TextFileTest, EveryCutOfAFileReadsWithoutHarm) {
  const std::string sample = " \t31\r\nDownload\r\nUp\nload\r\r\n" + std::string(300, 'z') +
                             "\r\n(U),A,B\x1a"
                             "tail\r\n";
  for (size_t length = 0; length <= sample.size(); ++length) {
    auto file = OpenWith(sample.substr(0, length));
    int16_t value;
    String255 line;
    BoundedString<120> slot;
    bool at_end = false;
    ASSERT_EQ(file->ReadInteger(&value), 0) << length;
    // Eight rounds of three reads make 24 lines, while the sample has 6, so most of them happen
    // past the end. In the second round the 300 z's go into `line`, which keeps 255.
    for (int step = 0; step < 8; ++step) {
      ASSERT_EQ(file->SkipLine(), 0);
      ASSERT_EQ(file->ReadLineInto(line), 0);
      ASSERT_EQ(file->ReadLineInto(slot), 0);
      ASSERT_EQ(file->AtEnd(&at_end), 0);
    }
    EXPECT_TRUE(at_end) << length;
    ASSERT_EQ(file->Close(), 0);
  }
}

}  // namespace
