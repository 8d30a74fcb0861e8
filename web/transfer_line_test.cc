#include "web/transfer_line.h"

#include <gtest/gtest.h>

namespace {

// What a line reads as: "U JOHN DOE|NEWGAME.ZIP|Z|0|1150 2026-12-22 18:30", or "" for a
// line that tells no transfer.
std::string Read(const std::string& line) {
  Transfer t;
  if (!ReadTransfer(line, &t)) return "";
  char when[32];
  std::snprintf(when, sizeof when, " %04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return std::string(t.upload ? "U " : "D ") + t.caller + "|" + t.file + "|" + t.protocol + "|" +
         t.errors + "|" + t.rate + when;
}

TEST(TransferLine, ReadsTheBoardsFieldsAndNothingElse) {
  struct Case {
    const char* line;
    const char* read;
  } cases[] = {
      {"(U),JOHN DOE,12-22-26,18:30,NEWGAME.ZIP,Z,0,1150",
       "U JOHN DOE|NEWGAME.ZIP|Z|0|1150 2026-12-22 18:30"},
      {"(D),JOHN DOE,08-14-1996,21:05,GAME.ZIP,Z,2,External",
       "D JOHN DOE|GAME.ZIP|Z|2|External 1996-08-14 21:05"},
      // Two-digit years: 80 to 99 of the 1900s, 00 to 79 of the 2000s; 19YY as written.
      {"(U),A,01-01-80,00:00,F,Z,0,1", "U A|F|Z|0|1 1980-01-01 00:00"},
      {"(U),A,12-31-79,23:59,F,Z,0,1", "U A|F|Z|0|1 2079-12-31 23:59"},
      {"(U),A,8-4-1996,9:05,F,Z,0,1", "U A|F|Z|0|1 1996-08-04 09:05"},
      {"(U),A,02-29-24,12:00,F,Z,0,1", "U A|F|Z|0|1 2024-02-29 12:00"},
      // A comma in a name keeps the fields after it in place.
      {"(U),DOE, JOHN,12-22-26,18:30,F.ZIP,Z,0,1", "U DOE, JOHN|F.ZIP|Z|0|1 2026-12-22 18:30"},
      {"(U),,12-22-26,18:30,,Z,0,", "U ||Z|0| 2026-12-22 18:30"},
      // No transfer: too few fields, another kind, no date or time.
      {"(U),JOHN DOE,12-22-26,18:30,NEWGAME.ZIP,Z,0", ""},
      {"(u),A,12-22-26,18:30,F,Z,0,1", ""},
      {"(X),A,12-22-26,18:30,F,Z,0,1", ""},
      {"U,A,12-22-26,18:30,F,Z,0,1", ""},
      {"(U),A,02-29-23,12:00,F,Z,0,1", ""},
      {"(U),A,13-01-26,12:00,F,Z,0,1", ""},
      {"(U),A,12-22-026,12:00,F,Z,0,1", ""},
      // Four digits of year from 1980 to 2107, the years of DOS's clock; none before or after.
      {"(U),A,12-24-1980,10:00,F,Z,0,1", "U A|F|Z|0|1 1980-12-24 10:00"},
      {"(U),A,12-31-2107,10:00,F,Z,0,1", "U A|F|Z|0|1 2107-12-31 10:00"},
      {"(U),A,12-24-0026,10:00,F,Z,0,1", ""},
      {"(U),A,12-24-1979,10:00,F,Z,0,1", ""},
      {"(U),A,01-01-2108,10:00,F,Z,0,1", ""},
      {"(U),A,01-01-9999,10:00,F,Z,0,1", ""},
      {"(U),A,12/22/26,12:00,F,Z,0,1", ""},
      {"(U),A,12-22-26,24:00,F,Z,0,1", ""},
      {"(U),A,12-22-26,12:5,F,Z,0,1", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.line), c.read) << c.line;
}

}  // namespace
