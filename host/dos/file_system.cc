#include "host/file_system.h"

#include <cstring>

#include "host/dos/dos_call.h"
#include "host/dos/drive_access.h"
#include "host/dos/names.h"
#include "host/dos/temporary_files.h"
#include "host/error_numbers.h"
#include "host/host_calls.h"

// Files through int 21h. Names are DOS's own: drive letters, backslashes, no case to match.
namespace host {
namespace {

constexpr uint8_t kReadDenyNone = 0x40;  // others may go on writing the log meanwhile
constexpr uint16_t kDeviceBit = 0x80;    // IOCTL 4400h: the handle is a device
constexpr uint16_t kMaxTransfer = 0xFFF0;
constexpr int kTrackedHandles = 32;

// Where each open handle stands, so that a read at the position it has needs no seek.
struct Position {
  bool known = false;
  uint32_t offset = 0;
};
Position positions[kTrackedHandles];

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

}  // namespace

int ResolveName(const char* name, char* host_name, size_t size) {
  size_t length = std::strlen(name);
  if (length >= size) return kPathNotFound;
  for (size_t i = 0; i <= length; ++i) host_name[i] = name[i];
  return 0;
}

namespace {

// Cleanup only, so no call for the fault hook: a failure planted there would leave the very
// file the tests look for.
void RemoveByName(const char* name) { DosDelete(nullptr, name); }

int OpenFile(const char* name, FileHandle* handle) {
  InterruptRegisters registers;
  registers.ax = 0x3D00 | kReadDenyNone;
  registers.dx = Near(name);
  int error = DosCall("open", registers);
  if (error != 0) return MapError(error, Side::kReading);
  *handle = registers.ax;
  Track(*handle, true, 0);
  return 0;
}

// Creates `name` with `function` (5Bh fails where the name is taken): 0 or DOS's error.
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

int CreateNew(const char* name, FileHandle* handle) {
  int error = Create(0x5B00, name, handle);
  if (error == kDosFileExists || (error != 0 && DosPresenceOf(name) == Presence::kPresent)) {
    return kNameTaken;
  }
  if (error != 0) return MapError(error, Side::kWriting);
  NoteCreated(name, *handle);
  return 0;
}

int Read(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) {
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

int ReadAt(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count, size_t* got) {
  if (offset > 0xFFFFFFFFu) return kDiskReadError;
  uint32_t at = static_cast<uint32_t>(offset);
  if (!At(handle, at)) {
    int error = Seek(handle, 0, at, &at);
    if (error != 0) return error;
  }
  return Read(handle, buffer, count, got);
}

int Write(FileHandle handle, const uint8_t* bytes, size_t count) {
  while (count > 0) {  // never a write of 0 bytes: DOS would truncate the file there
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

int DescribeHandle(FileHandle handle, FileKind* kind, uint64_t* size) {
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

int Close(FileHandle handle) {
  InterruptRegisters registers;
  registers.ax = 0x3E00;
  registers.bx = static_cast<uint16_t>(handle);
  int error = DosCall("close", registers, kDosWriteFault);
  // The handle must be released before its file may be deleted: a failed close is tried
  // once more (at worst DOS answers "invalid handle").
  if (error != 0) DosCall(nullptr, registers);
  Track(handle, false, 0);
  NoteClosed(handle);
  return error == 0 ? 0 : MapError(error, Side::kWriting);
}

int Commit(FileHandle handle, const char*) {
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

// DOS truncates a file where it writes 0 bytes ("cut" for the fault hook). Under an emulator
// whose drive is a host folder that is the host's truncate, and the program's commits and
// disk resets reach no disk there: these truncations are all that puts the new list's data
// on the disk before its renames. Linux's ext4 and btrfs write a file truncated to nothing
// out when it is closed; a truncation at the end of the closed file waits for that write,
// and makes XFS write it at once. On any other drive they change nothing, and one that fails
// leaves the host's own order.
void TruncateHere(FileHandle handle) {
  InterruptRegisters registers;
  registers.ax = 0x4000;
  registers.bx = static_cast<uint16_t>(handle);
  DosCall("cut", registers, kDosWriteFault);
}

// Reopened, and truncated only where its end is where the list ends: anywhere else that
// would lose part of it. The registry knows the handle, so that a Ctrl-C meanwhile closes the
// file before it deletes it.
void TruncateAtTheEnd(const char* name, uint64_t length) {
  InterruptRegisters registers;
  registers.ax = 0x3D02;
  registers.dx = Near(name);
  if (DosCall("reopen", registers) != 0) return;
  FileHandle handle = registers.ax;
  NoteCreated(name, handle);
  uint32_t end;
  if (Seek(handle, 2, 0, &end) == 0 && end == length) TruncateHere(handle);
  Close(handle);
}

// Disk reset writes every buffer DOS holds, the folder's sectors among them.
int DiskReset(const char*) {
  InterruptRegisters registers;
  registers.ax = 0x0D00;
  DosCall("disk-reset", registers, kDosWriteFault);
  return 0;
}

}  // namespace

// DOS has no file without a name: the list is written under a temporary name. Nor can its
// rename put one file over another: the replace goes by way of the kept copy, and a renamed
// file reaches the disk with the disk reset before the delete (no put_on_disk).
HostCalls PlatformCalls() {
  return {.open_for_reading = OpenFile,
          .create_exclusive = CreateNew,
          .read_bytes = Read,
          .read_bytes_at = ReadAt,
          .write_bytes = Write,
          .describe = DescribeHandle,
          .close_file = Close,
          .flush_file = Commit,
          .flush_folder = DiskReset,
          .mark_for_write_out = TruncateHere,
          .await_write_out = TruncateAtTheEnd,
          .remove_file = RemoveByName,
          .minutes_now = DosMinutesNow,
          .critical_error_answer = kCriticalErrorFails,
          .rename_to_free_name = RenameToFreeName,
          .presence_of = DosPresenceOf,
          .remove_entry_first = RemoveOwnFile,
          .wait_tick = WaitATick,
          .enter_replace = EnterReplace,
          .leave_replace = LeaveReplace,
          .each_file_like = EachFileLike,
          .remove_left = RemoveLeftFile,
          .temporary_draw = TemporaryDraw,
          .canonical_name = CanonicalName,
          .drive_is_remote = DriveIsRemote,
          .dos_sector_way = DosSectorWay,
          .next_bios_partition = NextBiosPartition,
          .drive_clusters = DriveClustersOf,
          .transfer_sector = TransferSector,
          .hold_other_tasks = HoldOtherTasks};
}

}  // namespace host
