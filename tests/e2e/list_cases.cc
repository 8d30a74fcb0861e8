/*
 * Pairs small configurations, logs and templates with the exact bytes of the list they must give.
 * The first non-empty configuration line starts with the count, and the next two are the labels
 * %DIR% shows for (D) and (U). The count picks the newest log entries, which fill the template
 * oldest first. Each macro counts its own occurrences: the nth %USER% takes the nth entry, however
 * many %DIR% came before it.
 */
#include "tests/e2e/list_cases.h"

#include "tests/e2e/board.h"

namespace e2e {
namespace {

// The third entry's mark has a blank after it, so it counts as a download: %DIR% gives the labels
// U, D, D for these lines.
const std::string kThree = "(U),ANN,1,t1,A.ZIP\r\n(D),BOB,2,t2,B.ZIP\r\n(U) ,CID,3,t3,C.ZIP\r\n";

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListCase.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid.
const std::vector<ListCase>& ListCases() {
  // Limits the cases pin down: a log line counts up to 120 characters, so the 10 before the file
  // name leave 110 of the 146 f's; a list line stops at 255, so 60 dashes leave 195 of the 200
  // u's; a count of 500 loads 100 entries, so 150 log lines start at USER 51. Past the last entry
  // %USER% is empty and %DIR% gives the D label.
  static const std::vector<ListCase> cases = {
      ListCase{"NumberThenWord", "2 entries shown\r\nD\r\nU\r\n", kThree,
               "%USER%|%USER%|%USER%\r\n", "BOB|CID|\r\n"},
      ListCase{"EmptyConfig", "", kThree, "[%DIR%][%USER%]\r\n", "[][]\r\n"},
      ListCase{"EmptyFirstLine", "\r\n3\r\n  down \r\n up\r\n", kThree, "%DIR%|%DIR%|%DIR%\r\n",
               " up|  down |  down \r\n"},
      ListCase{"MoreEntriesThanLines", "10\r\nD\r\nU\r\n", kThree,
               "%USER%,%USER%,%USER%,%USER%,%DIR%\r\n", "ANN,BOB,CID,,U\r\n"},
      ListCase{"Log250Lines10Entries", "10\r\nD\r\nU\r\n", NumberedLog(1, 250),
               "%USER%\r\n%USER% %USER% %USER% %USER% %USER% %USER% %USER% %USER%\r\n%USER%\r\n",
               "USER 241\r\nUSER 242 USER 243 USER 244 USER 245 USER 246 USER 247 USER 248 "
               "USER 249\r\nUSER 250\r\n"},
      ListCase{"EmptyLog", "10\r\nD\r\nU\r\n", "", "%DIR%[%USER%]%FILE%\r\n", "D[]\r\n"},
      ListCase{"LineOf150Cut", "1\r\nD\r\nU\r\n", "(D),A,B,C," + std::string(146, 'f') + "\r\n",
               "%FILE%.\r\n", std::string(110, 'f') + ".\r\n"},
      ListCase{"UTrailingBlankAndLowerCase", "4\r\nD\r\nU\r\n", "(U)\r\n(U) \r\n(u)\r\n\r\n",
               "%DIR%%DIR%%DIR%%DIR%\r\n", "UDDD\r\n"},
      ListCase{"NoMacrosInLowerCaseOrCps", "1\r\nD\r\nU\r\n", kThree, "%dir% %CPS% @X0F\xb3\r\n",
               "%dir% %CPS% @X0F\xb3\r\n"},
      ListCase{"EmptyTemplate", "1\r\nD\r\nU\r\n", kThree, "", ""},
      ListCase{"CtrlZEndsTheTemplate", "3\r\nD\r\nU\r\n", kThree, "%USER%\r\nb%USER%\x1a%USER%\r\n",
               "ANN\r\nbBOB\r\n"},
      ListCase{"LastLineWithoutLineEnd", "3\r\nD\r\nU\r\n", kThree, "a\r\n%USER%", "a\r\nANN\r\n"},
      ListCase{"LfOnlyTemplateIsOneLine", "3\r\nD\r\nU\r\n", kThree, "%USER%\n%USER%\n",
               "ANN\nBOB\n\r\n"},
      ListCase{"LineGrownPast255", "1\r\n" + std::string(200, 'u') + "\r\nU\r\n", kThree,
               std::string(60, '-') + "%DIR%|%USER%\r\n",
               std::string(60, '-') + std::string(195, 'u') + "\r\n"},
      ListCase{"MoreOccurrencesThanEntries", "3\r\nD\r\nU\r\n", kThree,
               "%USER% %USER%\r\n%USER% %USER% %DIR% %DIR% %DIR% %DIR%\r\n",
               "ANN BOB\r\nCID  U D D D\r\n"},
      ListCase{"CountAbove100LoadsTheNewest100", "500\r\nD\r\nU\r\n", NumberedLog(1, 150),
               "%USER%\r\n", "USER 51\r\n"},
      // What callers wrote never acts as a board code or a terminal sequence; the
      // sysop's labels and template keep theirs.
      ListCase{"CallersTextIsShownAsText", "6\r\n@X0ADL\r\n@X0CUL@BEEP@\r\n",
               "(U),SYSOP,12-22-26,10:00,@HANGUP@.ZIP\r\n(D),@X4FBOB,d,t,\x1b[2J.ZIP\r\n"
               "(D),A\aB\bC" +
                   std::string(1, '\0') +
                   "D\tE\x7f,d,t,F\r\n"
                   "(D),a,b\n(U),c\r\n(D),M\x9aLLER,d,t,\xb3\xdb.ZIP\r\n",
               "@CLS@@X1F\xc9\xcd\xbb\r\n"
               "%DIR% %USER% %DATE% %FILE%\r\n%DIR% %USER% %DATE% %FILE%\r\n"
               "%DIR% %USER% %DATE% %FILE%\r\n%DIR% %USER% %DATE% %FILE%\r\n"
               "%DIR% %USER% %DATE% %FILE%\r\n",
               "@CLS@@X1F\xc9\xcd\xbb\r\n@X0CUL@BEEP@ SYSOP 12-22-26 ?HANGUP?.ZIP\r\n"
               "@X0ADL ?X4FBOB d ?[2J.ZIP\r\n@X0ADL A?B?C?D?E? d F\r\n@X0ADL a b?(U) c\r\n"
               "@X0ADL M\x9aLLER d \xb3\xdb.ZIP\r\n"},
      ListCase{"NegativeCount", "-3\r\nD\r\nU\r\n", kThree, "%USER%%DIR%\r\n", "D\r\n"}};
  return cases;
}

}  // namespace e2e
