/*
 * Compares a lone argument with two fixed option words and, on a match, writes the text kept here
 * and tells the caller to stop; any other argument list passes through with nothing written.
 */
#include "app/usual_options.h"

#include <cstring>

#include "host/screen.h"

namespace {

const char kHelp[] =
    "Usage: kvz-xfer BaseDir\n"
    "Fills the newest transfers of a PCBoard board's log into BaseDir's template\n"
    "kvz-xfer.pcb and writes the display file BaseDir's xfers.pcb. BaseDir is a prefix:\n"
    "end it with a separator.\n"
    "\n"
    "Environment:\n"
    "  PCBDAT          the board's PCBOARD.DAT, whose line 46 names the transfer log\n"
    "  KVZ_DRIVE_C ... the host folder of a DOS drive (POSIX hosts)\n"
    "  NO_COLOR        no colour on the screen\n"
    "Files: PCBOARD.DAT, the transfer log, BaseDir's KVZ-XFER.CFG (count, download label,\n"
    "upload label), kvz-xfer.pcb (the template) and xfers.pcb (the list).\n"
    "Exit codes: 0 the list was written (or the usage line was shown); 10 PCBDAT, PCBOARD.DAT,\n"
    "KVZ-XFER.CFG or the log is missing; 2 to 106 an I/O error number (\"Runtime error\" on\n"
    "standard output); 255 Ctrl-C.\n"
    "See kvz-xfer(1).\n";

const char kVersion[] = "kvz-xfer 2.0\n";

// Its constant false lets AnswerUsualOptions return the call directly as its own "end the run"
// result.
bool Answer(const char* text) {
  host::StandardOutputWrite(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  return false;
}

}  // namespace

bool AnswerUsualOptions(int argument_count, const char* const* arguments) {
  // Checked before arguments[0] is read, so an empty list is never indexed; "--help" with a second
  // argument goes on too.
  if (argument_count != 1) return true;
  // The whole word must match, case included: "--HELP" is passed on as a BaseDir.
  if (std::strcmp(arguments[0], "--help") == 0) return Answer(kHelp);
  if (std::strcmp(arguments[0], "--version") == 0) return Answer(kVersion);
  return true;
}
