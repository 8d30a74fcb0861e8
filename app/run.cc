#include "app/run.h"

#include "app/banner.h"
#include "app/usual_options.h"
#include "compiler/compile_list.h"
#include "host/interrupts.h"
#include "settings/settings.h"
#include "text/console.h"
#include "text/end_run.h"
#include "text/exit_status.h"
#include "text/replaced_file.h"
#include "text/text_reader.h"

namespace {

// The run's steps in their order: each shows what ends the run early and says so.
bool RunSteps(int argument_count, const char* const* arguments, int* exit_code) {
  if (!AnswerUsualOptions(argument_count, arguments)) return false;
  // The settings and files are static only to keep them off DOS's 8 KiB stack.
  static Settings settings;
  if (!ShowBanner(argument_count, arguments, settings, exit_code)) return false;
  // One file for reading, used in turn, and one for writing: no two inputs are open at once.
  static InputTextFile input;
  static OutputTextFile output;
  return LoadSettings(input, settings, exit_code) &&
         CompileList(input, output, settings, exit_code);
}

}  // namespace

int RunProgram(int argument_count, const char* const* arguments) {
  host::InstallInterruptHandlers();
  ConsoleSetUp();
  int exit_code = kExitSuccess;
  RunSteps(argument_count, arguments, &exit_code);
  return EndRun(exit_code);
}
