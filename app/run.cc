#include "app/run.h"

#include "app/banner.h"
#include "app/usual_options.h"
#include "compiler/compile_list.h"
#include "host/interrupts.h"
#include "settings/settings.h"
#include "text/console.h"
#include "text/end_program.h"
#include "text/exit_status.h"
#include "text/replaced_file.h"
#include "text/text_reader.h"

void RunProgram(int argument_count, const char* const* arguments) {
  host::InstallInterruptHandlers();
  ConsoleSetUp();
  AnswerUsualOptions(argument_count, arguments);
  Version = "2.OO";
  ShowBanner(argument_count, arguments);
  // One file for reading, used in turn, and one for writing: no two inputs are open at once.
  static InputTextFile input;
  static OutputTextFile output;
  LoadSettings(input);
  CompileList(input, output);
  EndProgram(kExitSuccess);
}
