#include "host/dos/left_files.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/dos/drive_scan.h"
#include "host/dos/name_calls.h"
#include "host/error_numbers.h"
#include "host/host_calls.h"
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
  return DaysSince1980(1980 + (date >> 9), date >> 5 & 0xF, date & 0x1F) * 1440 +
         (time >> 11) * 60 + (time >> 5 & 0x3F);
}

DriveScan* settle_scan = nullptr;  // the settle's look at the drive, while it runs

// DOS's buffers go to the disk, and MS-DOS forgets them: the sectors read next are the disk's.
void DiskReset() {
  InterruptRegisters registers;
  registers.ax = 0x0D00;
  DosCall("disk-reset", registers, kDosWriteFault);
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

// Deletes our temporary files an hour old or older beside `target`: true when the drive
// could be looked at for each, and *found when there was one.
bool RemoveLeftTemporaryFiles(const char* target, bool* found_one) {
  char pattern[kMaxTemporaryName];
  if (!NameInFolderOf(target, kSeparators, kShortTemporaryPattern, pattern, sizeof pattern))
    return true;
  static FoundFile found;
  InterruptRegisters registers;
  registers.ax = 0x1A00;
  registers.dx = Near(&found);
  DosCall(nullptr, registers);
  long now = Calls().minutes_now();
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
      trusted = Calls().kept_copy.remove_left(left) != kLeftFileUntrusted && trusted;
    }
    registers = InterruptRegisters();
    registers.ax = 0x4F00;
  }
  return trusted;
}

// Looks at `name`, DOS's buffers on the disk first, and gives up its entry where it shares
// clusters: kDelete where DOS may delete it, kDropEntry once its entry is gone, else
// kCannotLook.
LeftFileRemoval LookAndDrop(DriveScan& scan, const char* name) {
  DiskReset();
  LeftFileRemoval removal = scan.RemovalOf(name);
  if (removal != LeftFileRemoval::kDropEntry) return removal;
  bool dropped = scan.DropEntry();
  DiskReset();
  return dropped ? removal : LeftFileRemoval::kCannotLook;
}

}  // namespace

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

int DosRemoveLeftFile(const char* name) {
  LeftFileRemoval removal =
      settle_scan == nullptr ? LeftFileRemoval::kCannotLook : LookAndDrop(*settle_scan, name);
  if (removal != LeftFileRemoval::kDelete)
    return removal == LeftFileRemoval::kDropEntry ? 0 : kLeftFileUntrusted;
  int error = DosDelete("delete-left", name);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int DosSettleLeftFiles(const char* target, uint8_t* scratch, size_t size) {
  DriveScan scan(scratch, size);
  settle_scan = &scan;
  bool found = false;
  bool trusted = RemoveLeftTemporaryFiles(target, &found);
  int error = SettleKept(Calls().kept_copy, target, &found);
  trusted = trusted && error == 0;
  // After a cut the list itself is looked at too, since its replace deletes it in the end:
  // one that still shares clusters, once our other files are gone, is no list of ours alone.
  if (trusted && found && DosPresenceOf(target) == Presence::kPresent) {
    trusted = LookAndDrop(scan, target) != LeftFileRemoval::kCannotLook;
  }
  settle_scan = nullptr;
  if (error == kPathNotFound) return error;
  return trusted ? 0 : kLeftFileUntrusted;
}

}  // namespace host
