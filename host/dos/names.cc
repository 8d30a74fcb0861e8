#include "host/dos/names.h"

#include "host/dos/break_check.h"
#include "host/dos/dos_call.h"
#include "host/host_calls.h"

namespace host {
namespace {

// Days from 1600-03-01 to a date of the Gregorian calendar: years start in March, so that a
// leap day ends its year.
long DaysSince1600(long year, long month, long day) {
  year -= month <= 2 ? 1601 : 1600;
  long day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  return year * 365 + year / 4 - year / 100 + year / 400 + day_of_year;
}

long DaysSince1980(long year, long month, long day) {
  return DaysSince1600(year, month, day) - DaysSince1600(1980, 1, 1);
}

// Minutes since 1980 of DOS's packed date and time, as a directory entry holds them.
long PackedMinutes(uint16_t date, uint16_t time) {
  return DaysSince1980(1980 + (date >> 9), date >> 5 & 0xF, date & 0x1F) * 1440 +
         (time >> 11) * 60 + (time >> 5 & 0x3F);
}

// What find first and find next (4Eh, 4Fh) leave in the disk transfer area.
struct FoundFile {
  uint8_t reserved[21];
  uint8_t attributes;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];
} __attribute__((packed));

// The fault hook's name for each step of the replace.
const char* StepCall(RenameStep step) {
  return step == RenameStep::kStepAside ? "rename-old"
         : step == RenameStep::kPutBack ? "put-back"
                                        : "rename";
}

}  // namespace

int DosRename(const char* call, const char* from, const char* to) {
  InterruptRegisters registers;
  registers.ax = 0x5600;
  registers.dx = Near(from);
  registers.di = Near(to);
  return DosCall(call, registers);
}

int DosDelete(const char* call, const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4100;
  registers.dx = Near(name);
  return DosCall(call, registers);
}

// Only "not found" means not there: any other failure is a look that failed.
Presence DosPresenceOf(const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4300;
  registers.dx = Near(name);
  int error = DosCall("attributes", registers, kDosFileNotFound);
  if (error == 0) return Presence::kPresent;
  return error == kDosFileNotFound || error == kDosPathNotFound ? Presence::kAbsent
                                                                : Presence::kUnknown;
}

int RenameToFreeName(const char* from, const char* to, RenameStep step) {
  int error = DosRename(StepCall(step), from, to);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int RemoveOwnFile(const char* name) {
  int error = DosDelete("delete-old", name);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int RemoveLeftFile(const char* name) {
  int error = DosDelete("delete-left", name);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

void EachFileLike(const char* pattern, void* context,
                  void (*visit)(void* context, const char* name, long minutes_old)) {
  static FoundFile found;
  InterruptRegisters registers;
  registers.ax = 0x1A00;
  registers.dx = Near(&found);
  DosCall(nullptr, registers);
  long now = Calls().minutes_now();
  registers = InterruptRegisters();
  registers.ax = 0x4E00;
  registers.dx = Near(pattern);
  for (int error = DosCall("find-left", registers, kDosFileNotFound); error == 0;
       error = DosCall("find-left", registers, kDosFileNotFound)) {
    visit(context, found.name, now - PackedMinutes(found.date, found.time));
    registers = InterruptRegisters();
    registers.ax = 0x4F00;
  }
}

// The date (2Ah) and the time (2Ch) DOS always gives: no call for the fault hook.
long DosMinutesNow() {
  InterruptRegisters registers;
  registers.ax = 0x2A00;
  DosCall(nullptr, registers);
  long days = DaysSince1980(registers.cx, registers.dx >> 8, registers.dx & 0xFF);
  registers = InterruptRegisters();
  registers.ax = 0x2C00;
  DosCall(nullptr, registers);
  return days * 1440 + (registers.cx >> 8) * 60 + (registers.cx & 0xFF);
}

void WaitATick() {
  InterruptRegisters registers;
  ClockBios(registers);
  uint16_t start = registers.dx;
  do {
    registers = InterruptRegisters();
    ClockBios(registers);
  } while (registers.dx == start);
}

// A Ctrl-C now ends the run once the list is in place.
void EnterReplace(const char*) { HoldBreaks(true); }

void LeaveReplace() { HoldBreaks(false); }

}  // namespace host
