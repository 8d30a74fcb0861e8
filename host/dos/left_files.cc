#include "host/dos/left_files.h"

#include <cstring>

#include "host/dos/cluster_check.h"
#include "host/dos/dos_call.h"
#include "host/dos/kept_copy_calls.h"
#include "host/error_numbers.h"
#include "host/fault_hook.h"
#include "host/file_steps.h"
#include "host/temporary_name.h"

namespace host {
namespace {

constexpr char kSeparators[] = "\\/:";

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
  if (Planted("date-only")) time = 0;  // planted: the time of day left out
  return DaysSince1980(1980 + (date >> 9), date >> 5 & 0xF, date & 0x1F) * 1440 +
         (time >> 11) * 60 + (time >> 5 & 0x3F);
}

long MinutesNow() {
  InterruptRegisters registers;
  registers.ax = 0x2A00;
  DosCall(nullptr, registers);
  long days = DaysSince1980(registers.cx, registers.dx >> 8, registers.dx & 0xFF);
  registers = InterruptRegisters();
  registers.ax = 0x2C00;
  DosCall(nullptr, registers);
  if (Planted("date-only")) registers.cx = 0;
  return days * 1440 + (registers.cx >> 8) * 60 + (registers.cx & 0xFF);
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

// Deletes our temporary files an hour old or older beside `target`: true when each that was
// found could be deleted without freeing clusters another file holds, and *found when there
// was one.
bool RemoveLeftTemporaryFiles(const char* target, DriveLook& look, bool* found_one) {
  char pattern[kMaxTemporaryName];
  if (!NameInFolderOf(target, kSeparators, kShortTemporaryPattern, pattern, sizeof pattern))
    return true;
  static FoundFile found;
  InterruptRegisters registers;
  registers.ax = 0x1A00;
  registers.dx = Near(&found);
  DosCall(nullptr, registers);
  long now = MinutesNow();
  bool trusted = true;
  registers = InterruptRegisters();
  registers.ax = 0x4E00;
  registers.dx = Near(pattern);
  for (int error = DosCall("find-left", registers, kDosFileNotFound); error == 0;
       error = DosCall("find-left", registers, kDosFileNotFound)) {
    char left[kMaxTemporaryName];
    if (IsShortTemporaryName(found.name) &&
        now - PackedMinutes(found.date, found.time) >= kLeftTemporaryMinutes &&
        NameInFolderOf(target, kSeparators, found.name, left, sizeof left)) {
      *found_one = true;
      if (Steps().kept_copy.deletable(left, &look)) {
        DosDelete("delete-left", left);
      } else {
        trusted = false;
      }
    }
    registers = InterruptRegisters();
    registers.ax = 0x4F00;
  }
  return trusted;
}

}  // namespace

int DosSettleLeftFiles(const char* target, uint8_t* scratch, size_t size) {
  DriveLook look(scratch, size);
  bool found = false;
  bool trusted = RemoveLeftTemporaryFiles(target, look, &found);
  int error = SettleKept(Steps().kept_copy, target, &look, &found);
  if (error == kPathNotFound) return error;
  trusted = trusted && error == 0;
  // After a cut the list itself is looked at too: its replace deletes it in the end.
  if (found && trusted && DosLook(target) == Look::kPresent) {
    trusted = Steps().kept_copy.deletable(target, &look);
  }
  return trusted ? 0 : kLeftFileUntrusted;
}

}  // namespace host
