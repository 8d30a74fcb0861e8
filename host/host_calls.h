#pragma once

#include <cstddef>
#include <cstdint>

#include "host/file_system.h"
#include "host/sector_way.h"

// The host's calls that the program makes, as one table: each host fills it in its own
// folder (PlatformCalls), by field name, and the calls of file_system.h go through Calls().
// The hosts only do: what the replace of the list makes of these calls is decided in
// replace/. The test build installs the same table with its planted faults in place
// (replace/planted_faults.cc).
namespace host {

/// Every host call the program makes on files and the clock; each returns the program's
/// error number where it returns an int.
struct HostCalls {
  /// Opens a file to read only, leaving a board free to go on writing it (OpenForReading).
  int (*open_for_reading)(const char* name, FileHandle* handle) = nullptr;
  /// Creates a file whose name must be free, so that two nodes never share one: kNameTaken
  /// where another has it (CreateExclusive).
  int (*create_exclusive)(const char* name, FileHandle* handle) = nullptr;
  /// Creates a file without a name beside another, which no crash can leave behind
  /// (CreateUnnamed); null where the host has none, and CreateUnnamed answers
  /// kUnnamedUnsupported.
  int (*create_unnamed)(const char* beside, FileHandle* handle) = nullptr;
  /// Gives that file its name once it is complete, just before its rename (NameUnnamed);
  /// null where the host has none.
  int (*name_unnamed)(FileHandle handle, const char* name) = nullptr;
  /// Reads on from the handle's position; 0 bytes at the end (ReadBytes).
  int (*read_bytes)(FileHandle handle, uint8_t* buffer, size_t count, size_t* got) = nullptr;
  /// Reads at an offset, for a log's last lines found from its end (ReadBytesAt).
  int (*read_bytes_at)(FileHandle handle, uint64_t offset, uint8_t* buffer, size_t count,
                       size_t* got) = nullptr;
  /// Writes every byte: a write that stores fewer is a full disk (WriteBytes).
  int (*write_bytes)(FileHandle handle, const uint8_t* bytes, size_t count) = nullptr;
  /// Tells a regular file, whose end can be sought, from a pipe or a device (Describe).
  int (*describe)(FileHandle handle, FileKind* kind, uint64_t* size) = nullptr;
  /// Tells an open file's volume and number, for the watcher to know a log it read before
  /// (IdentifyFile); null where the host has none (DOS).
  int (*identify)(FileHandle handle, FileIdentity* identity) = nullptr;
  /// Closes a handle; a failure is a write error, since a host may write only then
  /// (CloseFile).
  int (*close_file)(FileHandle handle) = nullptr;
  /// Puts a file's data on the disk before its rename; `beside` names its target, whose
  /// folder FAT needs flushed first (FlushFile).
  int (*flush_file)(FileHandle handle, const char* beside) = nullptr;
  /// Puts a folder's names on the disk (FlushFolder); null where renames are written through.
  int (*flush_folder)(const char* file) = nullptr;
  /// Asks the file system beneath the host to write a file out when it is closed
  /// (MarkForWriteOut): on DOS a write of 0 bytes, which an emulator's host folder takes for
  /// a truncate; null where FlushFile puts a file on the disk itself.
  void (*mark_for_write_out)(FileHandle handle) = nullptr;
  /// Waits for that write (AwaitWriteOut): on DOS the same at the closed file's end; null
  /// where FlushFile puts a file on the disk.
  void (*await_write_out)(const char* name, uint64_t length) = nullptr;
  /// Moves one file over another in one step (RenameOver); null where the host has no such
  /// rename (DOS).
  int (*rename_over)(const char* from, const char* to) = nullptr;
  /// Deletes a file to clean up (RemoveFile).
  void (*remove_file)(const char* name) = nullptr;
  /// Tells whether `file`'s folder is on FAT or exFAT, where Linux's rename over a file is
  /// unsafe; null where the host's rename needs no such look.
  int (*on_fat)(const char* file, bool* fat) = nullptr;
  /// Minutes since 1980 by the host's clock, for the age of a left file; null where the
  /// host ages left files by the file system's own times.
  long (*minutes_now)() = nullptr;
  /// What a critical error is answered with (DOS's int 24h: 1 retry, 2 abort, 3 fail); 0
  /// where the host has none.
  int critical_error_answer = 0;

  // The names the replace by way of a kept copy works with; null where the host replaces a
  // file in one step on every drive (Windows).

  /// Renames `from` to `to` and never over a file that is there.
  int (*rename_to_free_name)(const char* from, const char* to, RenameStep step) = nullptr;
  /// Puts a file just renamed to `name`, and its folder, on the disk; null where a flush of
  /// the folder does it for every rename at once (DOS's disk reset).
  int (*put_on_disk)(const char* name) = nullptr;
  /// Looks whether `name` is there.
  Presence (*presence_of)(const char* name) = nullptr;
  /// Deletes `name`, its entry on the disk before its clusters are free where the host can
  /// order the two.
  int (*remove_entry_first)(const char* name) = nullptr;
  /// Waits one tick of DOS's clock (55 ms).
  void (*wait_tick)() = nullptr;
  /// Keeps signals and Ctrl-C off, and our other runs out of the folder of `file`, until
  /// leave_replace.
  void (*enter_replace)(const char* file) = nullptr;
  /// Ends what enter_replace began.
  void (*leave_replace)() = nullptr;

  // What a stopped run left, and the temporary names.

  /// Calls `visit` with the name and the age in minutes of each regular file that `pattern`,
  /// a wildcard of names in a folder ("*" and "?"), finds; the names are checked above too.
  void (*each_file_like)(const char* pattern, void* context,
                         void (*visit)(void* context, const char* name,
                                       long minutes_old)) = nullptr;
  /// Deletes a file that a stopped run left.
  int (*remove_left)(const char* name) = nullptr;
  /// The host's number of this process, which no other running process has; null where the
  /// temporary names are drawn (DOS).
  unsigned long (*process_number)() = nullptr;
  /// The `attempt`th draw of a number for a temporary name that no other node is likely to
  /// draw at the same moment; null where the names take the process's number.
  uint32_t (*temporary_draw)(int attempt) = nullptr;

  // A DOS drive's sectors, for the look at its FAT; null where the host frees a deleted file's
  // clusters itself.

  /// DOS's full name for a file (60h): drive, folders and the 8.3 name, in capitals.
  int (*canonical_name)(const char* name, char* canonical, size_t size) = nullptr;
  /// True for a redirected drive (a network's, or an emulator's host folder).
  bool (*drive_is_remote)(uint8_t drive) = nullptr;
  /// The `index`th of DOS's kDosSectorWays ways to a drive's sectors.
  bool (*dos_sector_way)(uint8_t drive, int index, SectorWay* way) = nullptr;
  /// The next FAT partition of a BIOS disk after `*cursor` (0 before the first), as a way to
  /// its sectors; `scratch` holds a sector meanwhile. False after the last.
  bool (*next_bios_partition)(uint8_t drive, int* cursor, uint8_t* scratch,
                              SectorWay* way) = nullptr;
  /// What DOS says of a drive's clusters.
  bool (*drive_clusters)(uint8_t drive, DriveClusters* clusters) = nullptr;
  /// Reads (or, with `write`, writes) one sector by `way`; false when that failed.
  bool (*transfer_sector)(const SectorWay& way, bool write, uint32_t sector,
                          uint8_t* buffer) = nullptr;
  /// Holds a multitasker's other tasks off (Windows, DESQview), or lets them go on.
  void (*hold_other_tasks)(bool hold) = nullptr;
};

/// The host's own table.
HostCalls PlatformCalls();
/// The table the program's calls go through: the host's own, or in the test build the
/// same with the faults that KVZ_FAULT_PLANT names in place.
const HostCalls& Calls();

}  // namespace host
