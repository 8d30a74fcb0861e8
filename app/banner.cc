/*
 * Prints the title between two rules, then either ends the run with a usage line or keeps the sole
 * argument as BaseDir. The caller sets Version first, because the title is built from it.
 */
#include "app/banner.h"

#include "settings/settings.h"
#include "text/console.h"
#include "text/end_program.h"
#include "text/exit_status.h"

String255 Version;

namespace {

const char kRule[] = "--------------------------------------------------";

}  // namespace

void ShowBanner(int argument_count, const char* const* arguments) {
  SetForeground(kColourNormal);
  WriteLineEnd();
  WriteLine(kRule);
  WriteLine(String255(" quorvil vemtrak v") + Version + ", external list compiler");
  WriteLine(" written for sysops of PCBoard systems; free to use");
  WriteLine(kRule);
  if (argument_count != 1) {
    WriteLine("This one is for use with the KVZ VEMTRAK PPE only!");
    EndProgram(kExitSuccess);
  }
  run_settings.BaseDir = String255(arguments[0]);
}
