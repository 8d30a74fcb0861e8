#include "web/log_scan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What a pass keeps, as text: each kind's starts and the end of the text.
std::string Kept(const LogScan& scan) {
  std::string kept;
  for (char kind : {'U', 'D'}) {
    kept += kind;
    for (uint64_t start : scan.Starts(kind)) kept += " " + std::to_string(start);
    kept += scan.Dropped(kind) ? " dropped;" : ";";
  }
  return kept + " end " + std::to_string(scan.TextEnd()) + (scan.Ended() ? " ended" : "");
}

// A log taken in pieces of any size, down to single bytes, as blocks and appends give it,
// keeps what the log taken whole keeps: every rule holds across a piece's end (a CR LF
// split, a line's first bytes split, a Ctrl-Z first in a piece).
TEST(LogScan, TakenInPiecesAsTakenWhole) {
  const char* const pieces[] = {"\r", "\n", "\r\n", "(U", "(U),", "(D),", ")", ",", "x", "\x1A"};
  std::srand(11);
  for (int round = 0; round < 300; ++round) {
    std::string log;
    for (int n = 0; n < 60; ++n) log += pieces[std::rand() % (round % 4 == 0 ? 10 : 9)];
    LogScan whole(8, true);
    whole.Take(reinterpret_cast<const uint8_t*>(log.data()), log.size());
    LogScan split(8, true);
    for (size_t at = 0; at < log.size();) {
      size_t size = std::min<size_t>(log.size() - at, 1 + std::rand() % (round % 2 == 0 ? 3 : 40));
      split.Take(reinterpret_cast<const uint8_t*>(log.data() + at), size);
      at += size;
    }
    EXPECT_EQ(Kept(split), Kept(whole)) << round << ": " << log;
  }
}

TEST(LogScan, KeepsTheStartsOfLinesThatBeginAsTransfers) {
  struct Case {
    std::string log;
    const char* kept;
  } cases[] = {
      {"(U),a\r\n(D),b\r\n(U)x\r\n(D),", "U 0;D 7 20; end 24"},
      // A lone LF is a byte of its line; an LF after a CR belongs to the line's end.
      {"(U),a\n(U),b\r\r\n(U),c", "U 0 14;D; end 19"},
      {"(U),a\r\x1A(U),b\r\n", "U 0;D; end 6 ended"},
      {"(U)", "U;D; end 3"},
  };
  for (const Case& c : cases) {
    LogScan scan(8, true);
    scan.Take(reinterpret_cast<const uint8_t*>(c.log.data()), c.log.size());
    EXPECT_EQ(Kept(scan), c.kept) << c.log;
  }
  LogScan few(2, false);
  std::string log = "(U),1\r(U),2\r(U),3\r(D),4\r";
  few.Take(reinterpret_cast<const uint8_t*>(log.data()), log.size());
  EXPECT_EQ(Kept(few), "U 6 12 dropped;D; end 24");
}

}  // namespace
