#include "app/banner.h"

#include "text/console.h"
#include "text/exit_status.h"

namespace {

const char kRule[] = "--------------------------------------------------";
// The program's version as its title shows it: two, a full stop and two letters O.
const char kTitleVersion[] = "2.OO";

}  // namespace

bool ShowBanner(int argument_count, const char* const* arguments, Settings& settings,
                int* exit_code) {
  SetForeground(kColourNormal);
  WriteLineEnd();
  WriteLine(kRule);
  WriteLine(String255(" quorvil vemtrak v") + kTitleVersion + ", external list compiler");
  WriteLine(" written for sysops of PCBoard systems; free to use");
  WriteLine(kRule);
  if (argument_count != 1) {
    WriteLine("This one is for use with the KVZ VEMTRAK PPE only!");
    *exit_code = kExitSuccess;
    return false;
  }
  settings.BaseDir = String255(arguments[0]);
  return true;
}
