/*
 * Checks field extraction against a table of cases, and the log loader against a slower reference
 * that reads the log twice. Compare writes a log to a temporary file, loads it both ways and
 * compares the tables; the tests feed it numbered lines, random pieces and lines laid around block
 * edges. `log_` selects the reader that LoadEntryTable is given, while the reference opens its
 * own.
 */
#include "compiler/entry_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "settings/settings.h"
#include "tests/temp_folder.h"
#include "text/text_reader.h"

namespace {

std::string Text(const String255& s) {
  return std::string(reinterpret_cast<const char*>(s.Bytes()), static_cast<size_t>(s.Length()));
}

TEST(ExtractField, PicksCommaSeparatedFields) {
  struct Case {
    const char* entry;
    int n;
    const char* expected;
  } cases[] = {
      {"a,b,c", 1, "a"},
      {"a,b,c", 2, "b"},
      {"a,b,c", 3, "c"},
      {"a,b,c", 5, "c"},
      {"a,b,c", 0, "a"},
      {"a,b,c", -3, "a"},
      {"a,,c", 2, ""},
      {"whole", 4, "whole"},
      {"", 3, ""},
      {" a , b ", 2, " b "},
      {"a,b,", 3, ""},
      {"a,b,", 9, ""},
      {"(D),JOHN DOE,08-14-1996,21:05,GAME.ZIP,Z,2,1150", 7, "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(ExtractField(c.entry, c.n)), c.expected) << c.entry << " field " << c.n;
  }
}

// The straightforward reading, kept as the reference: count the lines, read the log again,
// skip all but the newest ones and read those.
void ReferenceLoad(const String255& path, int entry_count, EntryTable& table) {
  auto log = std::make_unique<InputTextFile>();
  ASSERT_EQ(log->OpenRead(path), 0);
  long long line_count = 0;
  String255 scratch;
  for (bool at_end = false;;) {
    ASSERT_EQ(log->AtEnd(&at_end), 0);
    if (at_end) break;
    ASSERT_EQ(log->ReadLineInto(scratch), 0);
    ++line_count;
  }
  ASSERT_EQ(log->Close(), 0);
  ASSERT_EQ(log->OpenRead(path), 0);
  table.loaded = SlotsFor(entry_count);
  // Negative when the log has fewer lines than slots: nothing is skipped, and the loop below goes
  // on reading past the end, where it still expects 0.
  for (long long skip = line_count - table.loaded; skip > 0; --skip) {
    ASSERT_EQ(log->ReadLineInto(scratch), 0);
  }
  for (int slot = 0; slot < table.loaded; ++slot)
    ASSERT_EQ(log->ReadLineInto(table.slots[slot]), 0);
  ASSERT_EQ(log->Close(), 0);
}

class EntryTableTest : public testing::Test {
 protected:
  void Compare(const std::string& log, int entry_count) {
    // Binary mode keeps CR, LF and Ctrl-Z as given. The temporary stream closes at the end of the
    // statement, so the file is complete before it is read.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << log;
    settings_.LogPath = String255(path_.c_str());
    settings_.EntryCount = static_cast<int16_t>(entry_count);
    auto fast = std::make_unique<EntryTable>();
    auto reference = std::make_unique<EntryTable>();
    int exit_code = 0;
    ASSERT_TRUE(LoadEntryTable(*fast, *log_, settings_, &exit_code));
    ReferenceLoad(settings_.LogPath, entry_count, *reference);
    ASSERT_EQ(fast->loaded, reference->loaded);
    // Goes through all the slots, not just the loaded ones, so a write past `loaded` shows up too.
    for (int slot = 0; slot < EntryTable::kSlots; ++slot) {
      ASSERT_EQ(Text(fast->slots[slot]), Text(reference->slots[slot]))
          << "slot " << slot + 1 << " of " << entry_count << " in " << testing::PrintToString(log);
    }
  }

  TempFolder folder_;
  // Built from `folder_`, which therefore has to be declared first; `log_` depends on `host_log_`
  // in the same way.
  const std::string path_ = folder_.path() + "DOWNLOAD.TXT";
  Settings settings_;
  std::unique_ptr<InputTextFile> host_log_ = std::make_unique<InputTextFile>();
  // The block DOS reads in, smaller than every host's.
  std::unique_ptr<TextReaderWithBlock<32 * 1024>> dos_log_ =
      std::make_unique<TextReaderWithBlock<32 * 1024>>();
  TextReader* log_ = host_log_.get();
};

TEST_F(EntryTableTest, NewestLinesOldestFirst) {
  std::string log;
  for (int n = 1; n <= 250; ++n) log += "line " + std::to_string(n) + "\r\n";
  Compare(log, 10);
  auto table = std::make_unique<EntryTable>();
  int exit_code = 0;
  // Compare left the file and `settings_` in place, so this loads the same 250 lines with a count
  // of 10: 241 to 250.
  ASSERT_TRUE(LoadEntryTable(*table, *log_, settings_, &exit_code));
  EXPECT_EQ(Text(table->slots[0]), "line 241");
  EXPECT_EQ(Text(table->slots[9]), "line 250");
}

TEST_F(EntryTableTest, AgreesWithTheStraightforwardReadingOnRandomLogs) {
  // The fixed seed lets a failing round be run again.
  std::mt19937 random(20261222);
  const char* pieces[] = {
      "\r\n",   "\r",   "\n", "\x1a", ",", "(U)", "(D),JOHN DOE,08-14-96,21:05,A.ZIP,Z,0,900",
      "\r\n\n", "\r\r", "x"};
  for (int round = 0; round < 400; ++round) {
    std::string log;
    int piece_count = static_cast<int>(random() % 60);
    for (int i = 0; i < piece_count; ++i) {
      // 0 to 9 pick a piece; 10 and 11 add a run of up to 299 equal letters, longer than an
      // entry's 120 bytes can hold.
      unsigned pick = random() % 12;
      if (pick < 10) {
        if (pick == 3 && random() % 4 != 0) continue;  // keep Ctrl-Z rarer
        log += pieces[pick];
      } else {
        log += std::string(random() % 300, static_cast<char>('a' + random() % 26));
      }
    }
    // Gives -5 to 150, so both ends of the clamp to 0 and 100 are reached.
    int entry_count = static_cast<int>(random() % 156) - 5;
    Compare(log, entry_count);
  }
}

TEST_F(EntryTableTest, ReadsAcrossBufferBoundaries) {
  // Lines that straddle the reader's blocks (a power of two from 4 KiB to 1 MiB), with CR LF
  // pairs and Ctrl-Z split between them, for the hosts' block and for DOS's.
  std::string log;
  // 1,200,000 bytes is more than 1 MiB, so even the largest block has an edge inside the log. 37
  // and 700 share no factor, so the line lengths run through every value from 0 to 699.
  for (int n = 0; log.size() < 1200000; ++n) {
    log += std::string(static_cast<size_t>(n * 37 % 700), 'q') + "\r\n";
  }
  for (TextReader* reader :
       {static_cast<TextReader*>(host_log_.get()), static_cast<TextReader*>(dos_log_.get())}) {
    // Compare loads through `log_`, so this switches the reader for all the cases below.
    log_ = reader;
    for (int count : {1, 2, 50, 100}) Compare(log, count);
    for (size_t block = 4096; block <= (1 << 20); block *= 2) {
      // With `block - 1` letters the next byte is the last of its block: a CR there has its LF in
      // the next one. The other shifts put the line end just before or just after that edge.
      for (size_t shift : {block - 2, block - 1, block, block + 1}) {
        Compare(std::string(shift, 'a') + "\r\n" + std::string(block, 'b') + "\r", 3);
        Compare(std::string(shift, 'c') + "\r\n\r\n", 2);
        Compare(std::string(shift, 'd') + "\x1a\r\n", 2);
        Compare(std::string(shift, 'e') + "\r\n\n" + std::string(block, 'f') + "\r\n", 2);
      }
    }
  }
}

}  // namespace
