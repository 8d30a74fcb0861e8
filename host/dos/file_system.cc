#include "host/file_system.h"

#include <cstring>

#include "host/dos/break_check.h"
#include "host/dos/cluster_check.h"
#include "host/dos/dos_call.h"
#include "host/error_numbers.h"
#include "host/fault_hook.h"

// Files through int 21h. Names are DOS's own: drive letters, backslashes, no case to match.
namespace host {
namespace {

constexpr uint8_t kReadDenyNone = 0x40;  // others may go on writing the log meanwhile
constexpr uint16_t kDeviceBit = 0x80;    // IOCTL 4400h: the handle is a device
constexpr uint16_t kMaxTransfer = 0xFFF0;
constexpr int kTrackedHandles = 32;
// Replacing the list: how often to try, and how many clock ticks (55 ms) another node may
// keep the old list under its second name before that copy counts as left over.
constexpr int kReplaceAttempts = 60;
constexpr int kTicksBeforeStale = 20;
constexpr int kDeleteAttempts = 3;

// Where each open handle stands, so that a read at the position it has needs no seek.
struct Position {
  bool known = false;
  uint32_t offset = 0;
};
Position positions[kTrackedHandles];

char temporary_name[kMaxTemporaryName];
bool temporary_registered = false;
FileHandle temporary_handle = -1;

void Track(FileHandle handle, bool known, uint32_t offset) {
  if (handle >= 0 && handle < kTrackedHandles) positions[handle] = {known, offset};
}

bool At(FileHandle handle, uint32_t offset) {
  return handle >= 0 && handle < kTrackedHandles && positions[handle].known &&
         positions[handle].offset == offset;
}

void Advance(FileHandle handle, size_t count) {
  if (handle >= 0 && handle < kTrackedHandles) positions[handle].offset += count;
}

int Seek(FileHandle handle, uint8_t from, uint32_t offset, uint32_t* result) {
  InterruptRegisters registers;
  registers.ax = static_cast<uint16_t>(0x4200 | from);
  registers.bx = static_cast<uint16_t>(handle);
  registers.cx = static_cast<uint16_t>(offset >> 16);
  registers.dx = static_cast<uint16_t>(offset);
  int error = DosCall("seek", registers, kDosReadFault);
  if (error != 0) {
    Track(handle, false, 0);
    return MapError(error, Side::kReading);
  }
  *result = static_cast<uint32_t>(registers.dx) << 16 | registers.ax;
  Track(handle, true, *result);
  return 0;
}

int Rename(const char* call, const char* from, const char* to) {
  InterruptRegisters registers;
  registers.ax = 0x5600;
  registers.dx = Near(from);
  registers.di = Near(to);
  return DosCall(call, registers);
}

// True when `name` is there; a failing look counts as "not there", which leads to the
// cautious branch at each use.
bool Exists(const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4300;
  registers.dx = Near(name);
  return DosCall("attributes", registers, kDosFileNotFound) == 0;
}

int Delete(const char* call, const char* name) {
  InterruptRegisters registers;
  registers.ax = 0x4100;
  registers.dx = Near(name);
  return DosCall(call, registers);
}

// Gone is gone, whatever code a redirector gives for a file that is not there.
int DeleteKept(const char* kept) {
  int error = 0;
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    error = Delete("delete-old", kept);
    if (error == 0 || !Exists(kept)) return 0;
  }
  return MapError(error, Side::kWriting);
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

// DOS's rename cannot replace a file. The old list moves to its kept name, the new one takes
// its place, and the kept copy is deleted: at every moment one of the two names holds a
// complete list. Only the node that moved a list to the kept name deletes it, and no node
// moves a list out of the kept name that another holds, so no two nodes undo each other.
// A kept copy that stays for kTicksBeforeStale was left by a run stopped between its
// renames: it is deleted if the list is there, else put back where the board looks.
int Replace(const char* from, const char* to, const char* kept) {
  int ticks = 0;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    int error = Rename("rename-old", to, kept);
    if (error == 0) {
      error = Rename("rename", from, to);
      if (error == 0) {
        // The renames on the disk before the delete: a disk that takes writes out of order
        // (MS-DOS writes a delete's FAT first) could otherwise free the kept copy's clusters
        // while the folder still names it and not the new list.
        FlushFolder(to);
        return DeleteKept(kept);
      }
      if (!Exists(to)) {
        Rename(nullptr, kept, to);  // the old list back where the board looks
        return MapError(error, Side::kWriting);
      }
      // Another node's new list came first: ours goes over it in the next round.
      if ((error = DeleteKept(kept)) != 0) return error;
      continue;
    }
    // "No list yet" is what both names show, not the rename's code: dosemu2 answers 3 for a
    // missing file where DOS answers 2.
    bool kept_there = Exists(kept);
    if (!kept_there && !Exists(to)) {
      error = Rename("rename", from, to);
      if (error == 0) return 0;
      if (Exists(to)) continue;
      return MapError(error, Side::kWriting);
    }
    if (!kept_there) continue;  // the kept name was freed meanwhile
    if (++ticks < kTicksBeforeStale) {
      WaitATick();  // another node is between its renames
      continue;
    }
    ticks = 0;
    if (!Exists(to)) {
      Rename("put-back", kept, to);
    } else if ((error = DeleteKept(kept)) != 0) {
      return error;
    }
  }
  return kAccessDenied;
}

int Settle(const char* target, uint8_t* scratch, size_t size);

// Spreads every bit of `x` over the whole result, so that the few bits in which two nodes'
// seeds differ change every digit of the name.
uint32_t Mixed(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  return x ^ (x >> 16);
}

// A number no other node is likely to draw at the same moment: the clock's ticks, which
// nodes started together share, and the timer chip's counter, which runs at 1.19 MHz.
uint32_t Seed() {
  InterruptRegisters registers;
  ClockBios(registers);
  uint8_t low;
  uint8_t high;
  asm volatile("outb %%al, $0x43" : : "a"(static_cast<uint8_t>(0)));
  asm volatile("inb $0x40, %%al" : "=a"(low));
  asm volatile("inb $0x40, %%al" : "=a"(high));
  return Mixed(static_cast<uint32_t>(registers.cx) << 16 | registers.dx) ^
         static_cast<uint32_t>(high << 8 | low);
}

}  // namespace

int ResolveName(const char* name, char* host_name, size_t size) {
  size_t length = std::strlen(name);
  if (length >= size) return kPathNotFound;
  for (size_t i = 0; i <= length; ++i) host_name[i] = name[i];
  return 0;
}

int OpenForReading(const char* name, FileHandle* handle) {
  InterruptRegisters registers;
  registers.ax = 0x3D00 | kReadDenyNone;
  registers.dx = Near(name);
  int error = DosCall("open", registers);
  if (error != 0) return MapError(error, Side::kReading);
  *handle = registers.ax;
  Track(*handle, true, 0);
  return 0;
}

namespace {

// Creates `name` with `function` (3Ch truncates a file that is there, 5Bh fails on it): 0
// or DOS's error.
int Create(uint16_t function, const char* name, FileHandle* handle) {
  InterruptRegisters registers;
  registers.ax = function;
  registers.dx = Near(name);
  int error = DosCall("create", registers);
  if (error != 0) return error;
  *handle = registers.ax;
  Track(*handle, true, 0);
  return 0;
}

}  // namespace

int CreateExclusive(const char* name, FileHandle* handle) {
  int error = Create(0x5B00, name, handle);
  if (error == kDosFileExists || (error != 0 && Exists(name))) return kNameTaken;
  if (error != 0) return MapError(error, Side::kWriting);
  if (temporary_registered && std::strcmp(name, temporary_name) == 0) temporary_handle = *handle;
  return 0;
}

// DOS has no file without a name: the list is written under a temporary name.
int CreateUnnamed(const char* beside, FileHandle* handle) {
  // A fault planted for the power-cut tests: the list truncated and written where it lies.
  if (!Planted("in-place")) return kUnnamedUnsupported;
  int error = Create(0x3C00, beside, handle);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int NameUnnamed(FileHandle, const char*) { return Planted("in-place") ? 0 : kAccessDenied; }

int FlushFile(FileHandle handle, const char*) {
  InterruptRegisters registers;
  registers.ax = 0x6800;
  registers.bx = static_cast<uint16_t>(handle);
  int error = DosCall("commit", registers, kDosWriteFault);
  if (error != kDosInvalidFunction) return error == 0 ? 0 : MapError(error, Side::kWriting);
  // Before DOS 3.3: closing a duplicate of the handle writes the file out the same way.
  registers = InterruptRegisters();
  registers.ax = 0x4500;
  registers.bx = static_cast<uint16_t>(handle);
  error = DosCall("duplicate", registers, kDosWriteFault);
  if (error != 0) return MapError(error, Side::kWriting);
  registers.bx = registers.ax;
  registers.ax = 0x3E00;
  error = DosCall("close-duplicate", registers, kDosWriteFault);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

// Disk reset writes every buffer DOS holds, the folder's sectors among them.
int FlushFolder(const char*) {
  InterruptRegisters registers;
  registers.ax = 0x0D00;
  DosCall("disk-reset", registers, kDosWriteFault);
  return 0;
}

int ReadBytes(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) {
  InterruptRegisters registers;
  registers.ax = 0x3F00;
  registers.bx = static_cast<uint16_t>(handle);
  registers.cx = static_cast<uint16_t>(count < kMaxTransfer ? count : kMaxTransfer);
  registers.dx = Near(buffer);
  int error = DosCall("read", registers, kDosReadFault);
  if (error != 0) return MapError(error, Side::kReading);
  *got = registers.ax;
  Advance(handle, *got);
  return 0;
}

int ReadBytesAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  if (offset > 0xFFFFFFFFu) return kDiskReadError;
  uint32_t at = static_cast<uint32_t>(offset);
  if (!At(handle, at)) {
    int error = Seek(handle, 0, at, &at);
    if (error != 0) return error;
  }
  return ReadBytes(handle, buffer, count, got);
}

int WriteBytes(FileHandle handle, const uint8_t* bytes, size_t count) {
  while (count > 0) {  // never a write of 0 bytes: DOS would cut the file there
    InterruptRegisters registers;
    registers.ax = 0x4000;
    registers.bx = static_cast<uint16_t>(handle);
    registers.cx = static_cast<uint16_t>(count < kMaxTransfer ? count : kMaxTransfer);
    registers.dx = Near(bytes);
    int error = DosCall("write", registers, kDosWriteFault);
    if (error != 0) return MapError(error, Side::kWriting);
    if (registers.ax < registers.cx || registers.ax == 0) return kDiskWriteError;  // disk full
    Advance(handle, registers.ax);
    bytes += registers.ax;
    count -= registers.ax;
  }
  return 0;
}

int Describe(FileHandle handle, FileKind* kind, uint64_t* size) {
  InterruptRegisters registers;
  registers.ax = 0x4400;
  registers.bx = static_cast<uint16_t>(handle);
  int error = DosCall("device-info", registers, kDosReadFault);
  if (error != 0) return MapError(error, Side::kReading);
  *size = 0;
  *kind = FileKind::kStream;
  if ((registers.dx & kDeviceBit) != 0) return 0;
  uint32_t current;
  uint32_t end;
  if ((error = Seek(handle, 1, 0, &current)) != 0) return error;
  if ((error = Seek(handle, 2, 0, &end)) != 0) return error;
  if ((error = Seek(handle, 0, current, &current)) != 0) return error;
  *kind = FileKind::kRegular;
  *size = end;
  return 0;
}

int CloseFile(FileHandle handle) {
  InterruptRegisters registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<uint16_t>(handle);
  int error = DosCall("close", registers, kDosWriteFault);
  // The handle must be released before its file may be deleted: a failed close is tried
  // once more (at worst DOS answers "invalid handle").
  if (error != 0) DosCall(nullptr, registers);
  Track(handle, false, 0);
  if (handle == temporary_handle) temporary_handle = -1;
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int RenameOver(const char* from, const char* to) {
  if (Planted("in-place")) return 0;
  if (Planted("delete-first")) {  // planted: the list goes before the new one has its name
    Delete(nullptr, to);
    return Rename("rename", from, to) == 0 ? 0 : kAccessDenied;
  }
  char kept[kMaxHostName];
  if (!KeptName(to, kept, sizeof kept)) return kPathNotFound;
  static uint8_t late_scratch[3 * 512];
  if (Planted("settle-late") && Settle(to, late_scratch, sizeof late_scratch) != 0)
    return kLeftFileUntrusted;
  HoldBreaks(true);  // a Ctrl-C now ends the run once the list is in place
  int error = Replace(from, to, kept);
  HoldBreaks(false);
  return error;
}

void RemoveFile(const char* name) { Delete(nullptr, name); }

void RegisterTemporaryFile(const char* name) {
  size_t length = std::strlen(name);
  if (length >= sizeof temporary_name) length = sizeof temporary_name - 1;
  for (size_t i = 0; i < length; ++i) temporary_name[i] = name[i];
  temporary_name[length] = '\0';
  temporary_registered = true;
}

void ForgetTemporaryFile() { temporary_registered = false; }

// Deleting a file that is still open could damage the disk on DOS: it is closed first.
void RemoveTemporaryFile() {
  if (!temporary_registered) return;
  temporary_registered = false;
  if (temporary_handle >= 0) {
    InterruptRegisters registers;
    registers.ax = 0x3E00;
    registers.bx = static_cast<uint16_t>(temporary_handle);
    DosCall(nullptr, registers);
    temporary_handle = -1;
  }
  Delete(nullptr, temporary_name);
}

// An 8.3 name in the target's folder: "KVZ", five hex digits, ".TMP".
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

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// True when DOS may delete `name` without freeing another file's clusters.
bool Deletable(const char* name, DriveLook& look) {
  if (Planted("no-look")) return true;  // planted: deleted without a look
  InterruptRegisters registers;
  registers.ax = 0x0D00;  // DOS's buffers to the disk first, so that the sectors read are its
  DosCall("disk-reset", registers, kDosWriteFault);
  return SafeToDelete(name, look);
}

// Deletes our temporary files an hour old or older beside `target`: true when each that was
// found could be deleted without freeing clusters another file holds, and *found when there
// was one.
bool RemoveLeftTemporaryFiles(const char* target, DriveLook& look, bool* found_one) {
  char name[kMaxTemporaryName];
  if (!TemporaryName(target, 0, name, sizeof name)) return true;
  size_t folder = std::strlen(name) - 12;  // "KVZnnnnn.TMP"
  for (size_t i = folder + 3; i < folder + 8; ++i) name[i] = '?';
  static FoundFile found;
  InterruptRegisters registers;
  registers.ax = 0x1A00;
  registers.dx = Near(&found);
  DosCall(nullptr, registers);
  long now = MinutesNow();
  bool trusted = true;
  registers = InterruptRegisters();
  registers.ax = 0x4E00;
  registers.dx = Near(name);
  for (int error = DosCall("find-left", registers, kDosFileNotFound); error == 0;
       error = DosCall("find-left", registers, kDosFileNotFound)) {
    bool ours = true;
    for (int i = 3; i < 8; ++i) ours = ours && IsHexDigit(found.name[i]);
    if (ours && now - PackedMinutes(found.date, found.time) >= kLeftTemporaryMinutes) {
      char left[kMaxTemporaryName];
      std::memcpy(left, name, folder);
      std::memcpy(left + folder, found.name, sizeof found.name);
      *found_one = true;
      if (Deletable(left, look)) {
        Delete("delete-left", left);
      } else {
        trusted = false;
      }
    }
    registers = InterruptRegisters();
    registers.ax = 0x4F00;
  }
  return trusted;
}

// A kept copy that stays for kTicksBeforeStale was left by a run stopped between its renames;
// a shorter one is another node's, between its renames.
bool KeptLeftOver(const char* kept) {
  for (int ticks = 0; Exists(kept); ++ticks) {
    if (ticks == kTicksBeforeStale) return true;
    WaitATick();
  }
  return false;
}

int Settle(const char* target, uint8_t* scratch, size_t size) {
  char kept[kMaxHostName];
  if (!KeptName(target, kept, sizeof kept)) return kPathNotFound;
  DriveLook look(scratch, size);
  bool found = false;
  bool trusted = RemoveLeftTemporaryFiles(target, look, &found);
  if (KeptLeftOver(kept)) {
    found = true;
    if (!Deletable(kept, look)) {
      trusted = false;
    } else if (Exists(target) || Planted("delete-lone-old")) {
      DeleteKept(kept);
    } else {
      Rename("put-back", kept, target);  // the board's list back where it looks
    }
  }
  // After a cut the list itself is looked at too: its replace deletes it in the end.
  if (found && trusted && Exists(target)) trusted = Deletable(target, look);
  return trusted ? 0 : kLeftFileUntrusted;
}

}  // namespace

int SettleLeftFiles(const char* target, uint8_t* scratch, size_t size) {
  if (Planted("settle-late")) return 0;  // planted: settled once the list is written
  return Settle(target, scratch, size);
}

bool TemporaryName(const char* target, int attempt, char* name, size_t size) {
  static const uint32_t seed = Seed();
  size_t folder = std::strlen(target);
  while (folder > 0 && target[folder - 1] != '\\' && target[folder - 1] != '/' &&
         target[folder - 1] != ':')
    --folder;
  const size_t kFileName = 12;  // "KVZ" + 5 + ".TMP"
  if (folder + kFileName + 1 > size) return false;
  for (size_t i = 0; i < folder; ++i) name[i] = target[i];
  uint32_t draw = Mixed(seed + static_cast<uint32_t>(attempt) * 0x9E3779B1u);
  static const char kDigits[] = "0123456789ABCDEF";
  char* at = name + folder;
  *at++ = 'K';
  *at++ = 'V';
  *at++ = 'Z';
  for (int shift = 16; shift >= 0; shift -= 4) *at++ = kDigits[(draw >> shift) & 0xF];
  const char kExtension[] = ".TMP";
  for (size_t i = 0; i < sizeof kExtension; ++i) *at++ = kExtension[i];
  return true;
}

}  // namespace host
