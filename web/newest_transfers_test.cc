#include "web/newest_transfers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "tests/log_line.h"
#include "tests/temp_folder.h"

namespace {

// The log's newest transfers as "FILE twins", newest first.
std::string Newest(const std::string& log, bool downloads, int count) {
  TempFolder folder;
  std::ofstream(folder.path() + "LOG", std::ios::binary) << log;
  std::vector<LoggedTransfer> newest;
  int error = ReadNewestTransfers(folder.path() + "LOG", downloads, count, &newest);
  if (error != 0) return "error " + std::to_string(error);
  std::string shown;
  for (const LoggedTransfer& t : newest)
    shown += t.transfer.file + " " + std::to_string(t.twins_before) + ";";
  return shown;
}

std::string Line(char kind, const std::string& file, const std::string& time = "18:30") {
  return LogLine(kind, "ANN", file, "12-22-26", time);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

TEST(NewestTransfers, TakesTheNewestOfTheKindToTheEndOfTheText) {
  std::string mixed = Line('U', "A") + Line('D', "B") + "no transfer\r\n" + Line('U', "C") +
                      Line('D', "D") + Line('U', "E");
  struct Case {
    const char* name;
    std::string log;
    bool downloads;
    int count;
    const char* newest;
  } cases[] = {
      {"uploads", mixed, false, 50, "E 0;C 0;A 0;"},
      {"all", mixed, true, 50, "E 0;D 0;C 0;B 0;A 0;"},
      {"held to the count", mixed, true, 2, "E 0;D 0;"},
      {"one", mixed, false, 1, "E 0;"},
      {"a Ctrl-Z ends the text", Line('U', "A") + "\x1A" + Line('U', "B"), false, 50, "A 0;"},
      {"a last line without its end", Line('U', "A") + Line('U', "B").substr(0, 30), false, 50,
       "B 0;A 0;"},
      // A lone LF is a byte of the line, as DOS reads it: two lines here are one, whose
      // fields after the name are B's.
      {"a lone LF", "(U),ANN,12-22-26,18:30,A,Z,0,900\n" + Line('U', "B"), false, 50, "B 0;"},
      {"empty", "", true, 50, ""},
      // Many lines that begin as uploads but have no date: the log is read again, each
      // line checked, rather than an entry lost.
      {"many that are none",
       Line('U', "A") + Line('U', "B") + Repeated("(U),X,13-45-26,18:30,F,Z,0,1\r\n", 300), true, 2,
       "B 0;A 0;"},
      // Lines alike to the byte are counted apart, each kind on its own.
      {"twins", Line('U', "A") + Line('D', "A") + Line('U', "A") + Line('U', "B") + Line('U', "A"),
       true, 50, "A 2;B 0;A 1;A 0;A 0;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Newest(c.log, c.downloads, c.count), c.newest) << c.name;
}

// Twins are counted among the transfers of their kind just before them, so that a line's
// count is the same after appends, and after a rotation that keeps its window.
TEST(NewestTransfers, TwinsAreCountedInAWindowOfTheirKind) {
  for (int between : {kTwinWindow - 1, kTwinWindow}) {
    std::string log = Line('U', "A");
    for (int i = 0; i < between; ++i) log += Line('U', "F" + std::to_string(i)) + Line('D', "A");
    log += Line('U', "A");
    EXPECT_EQ(Newest(log, true, 1), between < kTwinWindow ? "A 1;" : "A 0;") << between;
    EXPECT_EQ(Newest(log + Line('U', "G"), true, 2), "G 0;" + Newest(log, true, 1));
  }
}

TEST(NewestTransfers, AMissingLogIsAnError) {
  std::vector<LoggedTransfer> newest;
  EXPECT_NE(ReadNewestTransfers("/no/such/folder/LOG", false, 50, &newest), 0);
}

}  // namespace

namespace {

// The log's newest transfers as "FILE twins" after a read with `memory`.
std::string Shown(const std::vector<LoggedTransfer>& newest) {
  std::string shown;
  for (const LoggedTransfer& t : newest)
    shown += t.line + " " + std::to_string(t.twins_before) + ";";
  return shown;
}

std::string ReadWith(const std::string& log, bool downloads, int count, LogMemory* memory) {
  std::vector<LoggedTransfer> newest;
  int error = ReadNewestTransfers(log, downloads, count, &newest, memory);
  return error != 0 ? "error " + std::to_string(error) : Shown(newest);
}

void Put(const std::string& path, const std::string& bytes, bool append = false) {
  std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

// Random logs of transfers and the bytes around them that the DOS rules are about (CR, LF,
// Ctrl-Z, short lines), read fast from a file and line by line from a pipe: the same.
TEST(NewestTransfers, TheFastReadingReadsAsTheLineReaderDoes) {
  TempFolder folder;
  const std::string file = folder.path() + "LOG", pipe = folder.path() + "PIPE";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::srand(7);
  const char* const pieces[] = {"\r", "\n", "\r\n", "(U", ")", ",", "x", "\x1A", "(D),"};
  for (int round = 0; round < 60; ++round) {
    std::string log;
    for (int n = 0; n < 400; ++n) {
      if (std::rand() % 3 == 0) log += pieces[std::rand() % 9];
      std::string line =
          Line(std::rand() % 3 == 0 ? 'D' : 'U', "F" + std::to_string(std::rand() % 20));
      if (std::rand() % 4 == 0) line.pop_back();             // a lone CR
      if (std::rand() % 50 == 0) line.insert(10, 300, 'L');  // longer than a line holds
      log += line;
    }
    if (round % 3 == 0) log.erase(std::remove(log.begin(), log.end(), '\x1A'), log.end());
    Put(file, log);
    for (bool downloads : {false, true}) {
      std::thread writer([&] { Put(pipe, log); });
      std::string from_pipe = ReadWith(pipe, downloads, 30, nullptr);
      writer.join();
      EXPECT_EQ(ReadWith(file, downloads, 30, nullptr), from_pipe) << round;
    }
  }
}

// After each change below, a read that goes on from the last one gives what a full read
// gives; only the appends are read as appends.
TEST(NewestTransfers, AReadThatGoesOnEqualsAFullRead) {
  TempFolder folder;
  const std::string log = folder.path() + "LOG", other = folder.path() + "OTHER";
  std::string lines;
  for (int n = 0; n < 300; ++n) lines += Line(n % 5 == 0 ? 'U' : 'D', "F" + std::to_string(n % 7));
  struct Step {
    const char* what;
    std::function<void()> change;
    bool append;            // read as an append
    std::string name = "";  // the log's name from now on, where line 46 changed
  } steps[] = {
      {"one line", [&] { Put(log, Line('U', "NEW"), true); }, true},
      {"many lines", [&] { Put(log, lines, true); }, true},
      {"a partial line", [&] { Put(log, "(U),ANN,12-22-26,18:30,HALF", true); }, true},
      {"its end", [&] { Put(log, ".ZIP,Z,0,900\r", true); }, true},
      {"the LF of its line end", [&] { Put(log, "\n" + Line('U', "AFTER"), true); }, true},
      {"a Ctrl-Z", [&] { Put(log, "\x1A", true); }, true},
      {"text after it", [&] { Put(log, Line('U', "UNSEEN"), true); }, true},
      {"the log truncated", [&] { Put(log, lines.substr(0, 4000)); }, false},
      {"an append again", [&] { Put(log, Line('U', "BACK"), true); }, true},
      {"rotated: moved away, made anew",
       [&] {
         std::filesystem::rename(log, folder.path() + "LOG.OLD");
         Put(log, lines.substr(0, 2000) + Line('U', "ROTATED"));
       },
       false},
      {"one byte changed before the old end, the same size",
       [&] {
         std::string bytes = Read(log);
         bytes[bytes.size() - 20] = 'Q';
         std::fstream(log, std::ios::in | std::ios::out | std::ios::binary) << bytes;
       },
       false},
      {"another file of the same size in its place",
       [&] {
         std::string bytes = Read(log);
         std::replace(bytes.begin(), bytes.end(), 'F', 'G');
         Put(folder.path() + "NEW", bytes);
         std::filesystem::rename(folder.path() + "NEW", log);
       },
       false},
      {"rewritten in place, longer",
       [&] {
         std::string bytes = Read(log);
         std::replace(bytes.begin(), bytes.end(), 'G', 'H');
         std::fstream(log, std::ios::in | std::ios::out | std::ios::binary)
             << bytes << Line('U', "LONGER");
       },
       false},
      {"line 46 names another log", [&] { Put(other, lines + Line('U', "OTHER")); }, false, other},
  };
  Put(log, lines);
  LogMemory memory;
  std::string name = log;
  for (bool downloads : {false, true}) {
    memory.Forget();
    Put(log, lines);
    name = log;
    EXPECT_EQ(ReadWith(name, downloads, 10, &memory), ReadWith(name, downloads, 10, nullptr));
    EXPECT_TRUE(memory.last_read_full);
    for (const Step& step : steps) {
      step.change();
      if (!step.name.empty()) name = step.name;
      std::string went_on = ReadWith(name, downloads, 10, &memory);
      EXPECT_EQ(went_on, ReadWith(name, downloads, 10, nullptr)) << step.what;
      EXPECT_EQ(memory.last_read_full, !step.append) << step.what;
    }
  }
}

// Random logs grown by random appends (whole lines, a line in pieces, a CR LF split, lines
// that begin as transfers but are none, a kind that comes rarely, a Ctrl-Z, lines longer
// than a line holds): after each append, a read that goes on gives what a full read gives.
TEST(NewestTransfers, RandomAppendsReadOnAsAFullRead) {
  TempFolder folder;
  const std::string log = folder.path() + "LOG";
  std::srand(3);
  for (int round = 0; round < 40; ++round) {
    const int count = round % 3 == 0 ? 1 : round % 3 == 1 ? 7 : 50;
    const bool downloads = round % 2 == 0;
    const int rare = round % 4 == 0 ? 40 : 3;  // one upload in so many lines
    auto some_lines = [&](int lines) {
      std::string bytes;
      for (int n = 0; n < lines; ++n) {
        int pick = std::rand() % 100;
        std::string line =
            Line(std::rand() % rare == 0 ? 'U' : 'D', "F" + std::to_string(std::rand() % 9));
        if (pick < 3) line = "(U),NO DATE,x\r\n";
        if (pick == 3) line.insert(12, 300, 'L');
        if (pick == 4) line.pop_back();  // a lone CR
        bytes += line;
      }
      return bytes;
    };
    Put(log, some_lines(std::rand() % 400));
    LogMemory memory;
    for (int append = 0; append < 25; ++append) {
      std::string bytes = some_lines(std::rand() % (append % 6 == 5 ? 600 : 30));
      if (std::rand() % 4 == 0) bytes += "(U),ANN,12-22-26,18:3";  // a line cut short
      if (std::rand() % 40 == 0) bytes += "\x1A" + some_lines(2);
      Put(log, bytes, true);
      std::string went_on = ReadWith(log, downloads, count, &memory);
      ASSERT_EQ(went_on, ReadWith(log, downloads, count, nullptr))
          << "round " << round << ", append " << append;
    }
  }
}

// On a log long enough that its first 4 KiB, its middle and its last 64 KiB lie apart, each
// check alone tells a change that no append makes: another file, a rewrite of the same
// length, a rewrite of the first bytes alone. The changes lie outside the other checks'
// bytes, and change nothing the feed shows, so only the kind of the read tells them.
TEST(NewestTransfers, EachCheckAloneTellsAChangeNoAppendMakes) {
  TempFolder folder;
  const std::string log = folder.path() + "LOG";
  std::string lines;
  for (int n = 0; n < 6000; ++n) lines += Line(n % 5 == 0 ? 'U' : 'D', "F" + std::to_string(n));
  ASSERT_GT(lines.size(), 200u * 1024);
  const size_t middle = lines.size() / 2, first_line = lines.find("F0") + 1;
  auto changed_at = [&](size_t at) {
    std::string bytes = lines;
    bytes[at] = bytes[at] == '1' ? '2' : '1';
    return bytes;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"another file in its place: a byte in the middle other, and longer",
       [&] {
         Put(folder.path() + "NEW", changed_at(middle) + Line('U', "LONGER"));
         std::filesystem::rename(folder.path() + "NEW", log);
       }},
      {"rewritten in place, the same length, a byte in the middle other",
       [&] {
         std::fstream(log, std::ios::in | std::ios::out | std::ios::binary) << changed_at(middle);
       }},
      {"rewritten in place and longer, only its first line other",
       [&] {
         std::fstream(log, std::ios::in | std::ios::out | std::ios::binary)
             << changed_at(first_line) << Line('U', "LONGER");
       }},
  };
  for (const Step& step : steps) {
    Put(log, lines);
    LogMemory memory;
    ASSERT_EQ(ReadWith(log, false, 10, &memory), ReadWith(log, false, 10, nullptr));
    step.change();
    EXPECT_EQ(ReadWith(log, false, 10, &memory), ReadWith(log, false, 10, nullptr)) << step.what;
    EXPECT_TRUE(memory.last_read_full) << step.what;
  }
}

// A log with no transfer yet, rewritten in place and longer by a tool: its first and last
// bytes are checked too, so that the rewrite is read in full.
TEST(NewestTransfers, ARewriteOfALogWithNoTransferIsSeen) {
  TempFolder folder;
  const std::string log = folder.path() + "LOG";
  Put(log, Repeated("no transfer yet\r\n", 100));
  LogMemory memory;
  EXPECT_EQ(ReadWith(log, false, 10, &memory), "");
  std::fstream(log, std::ios::in | std::ios::out | std::ios::binary)
      << Repeated(Line('U', "A"), 60);
  EXPECT_EQ(ReadWith(log, false, 10, &memory), ReadWith(log, false, 10, nullptr));
  EXPECT_TRUE(memory.last_read_full);
}

// A read that fails part way keeps nothing: the next read is a full one, and right.
TEST(NewestTransfers, AFailedReadKeepsNothing) {
  TempFolder folder;
  const std::string log = folder.path() + "LOG";
  Put(log, Line('U', "A") + Line('U', "B"));
  LogMemory memory;
  EXPECT_EQ(ReadWith(log, false, 10, &memory), ReadWith(log, false, 10, nullptr));
  std::filesystem::remove(log);
  EXPECT_NE(ReadWith(log, false, 10, &memory).rfind("error", 0), std::string::npos);
  EXPECT_EQ(memory.choice, nullptr);
  Put(log, Line('U', "C"));
  EXPECT_EQ(ReadWith(log, false, 10, &memory), ReadWith(log, false, 10, nullptr));
  EXPECT_TRUE(memory.last_read_full);
}

}  // namespace
