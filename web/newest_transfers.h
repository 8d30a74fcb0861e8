#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "web/log_scan.h"
#include "web/transfer_line.h"

/// A transfer of the log, with what tells its line apart from every other.
struct LoggedTransfer {
  Transfer transfer;
  std::string line;      ///< the line's bytes as the log holds them, truncated at 255
  int twins_before = 0;  ///< lines alike to the byte among the transfers of its kind before it
};

/// How far back a line's twins are counted: that many transfers of its kind.
constexpr int kTwinWindow = 64;

/// What a reader keeps of a log between reads, so that after an append it reads only the
/// new bytes: the pass over the log where it stopped (with the starts of the newest lines of
/// each kind), the file's identity and length, and a check of the bytes the kept lines lie
/// in. Whatever is not plainly an append is read in full: another name, kind or count, a
/// file that is no longer than before or is another file, or a change among the checked
/// bytes: from the oldest kept line (or the last 64 KiB, where they begin earlier) to the end
/// of the text (its Ctrl-Z included), and the first 4 KiB.
struct LogMemory {
  std::string log_name;           ///< the log it was read under
  bool downloads = false;         ///< whether downloads were kept
  int count = 0;                  ///< how many transfers were wanted
  host::FileIdentity identity;    ///< the file that was read
  uint64_t size = 0;              ///< the file's length as the read saw it
  std::unique_ptr<LogScan> scan;  ///< null: nothing kept, the next read is a full one
  uint64_t checked_from = 0;      ///< the checked bytes: from here to `checked_to`
  uint64_t checked_to = 0;
  uint64_t check = 0;           ///< their hash, with the first bytes' before them
  bool last_read_full = false;  ///< whether the last read read the log from its start

  /// Forgets all of it: the next read is a full one.
  void Forget() { scan.reset(); }
};

/// Reads the transfer log `log_name` (a name as kvz-xfer takes it, DOS names included) once,
/// to the end of its text, and gives its newest `count` uploads (with `downloads`, its
/// transfers), newest first. With `memory`, goes on from where the read before stopped when
/// the log plainly grew since, and keeps where it stopped; a read that fails keeps nothing.
/// 0 or the error number.
int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest, LogMemory* memory = nullptr);
