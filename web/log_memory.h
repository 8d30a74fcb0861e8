#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/file_system.h"
#include "web/transfer_choice.h"

/// What a reader keeps of a log between reads, so that after an append it reads only the
/// new bytes: where the text ended, how far back its lines were walked and the transfers
/// found there, the file's identity and length, and a check of the bytes it walked. Whatever
/// is not plainly an append is read in full: another name, kind or count, a file that is no
/// longer than before or is another file, or a change among the checked bytes: from the
/// oldest line walked (or the last 64 KiB, where it begins later) to the end of the text (its
/// Ctrl-Z included), and the first 4 KiB.
struct LogMemory {
  std::string log_name;         ///< the log it was read under
  bool downloads = false;       ///< whether downloads were wanted
  int count = 0;                ///< how many transfers were wanted
  host::FileIdentity identity;  ///< the file that was read
  uint64_t size = 0;            ///< the file's length as the read saw it
  uint64_t text_end = 0;        ///< where the text ends: its Ctrl-Z, or the bytes looked at
  bool ended = false;           ///< a Ctrl-Z ended the text at `text_end`
  uint64_t last_line = 0;       ///< where its last line starts, which may go on
  uint64_t walked_to = 0;       ///< every line from here on was looked at
  std::unique_ptr<TransferChoice> choice;  ///< null: nothing kept, the next read is a full one
  uint64_t checked_from = 0;               ///< the checked bytes: from here to `checked_to`
  uint64_t checked_to = 0;
  uint64_t check = 0;           ///< their hash, with the first bytes' before them
  bool last_read_full = false;  ///< whether the last read read the log from its start

  /// Forgets all of it: the next read is a full one.
  void Forget() { choice.reset(); }
};

/// The bytes a read checks: from `walked_to` (or the last 64 KiB, where that is earlier)
/// to `checked_to`, and the first 4 KiB before them; their hash in `*check`. 0 or the error
/// number; host::kDiskReadError where the bytes are no longer all there.
int CheckLog(host::FileHandle file, uint64_t walked_to, uint64_t checked_to, uint64_t* checked_from,
             uint64_t* check);

/// True when `memory` holds for the log open as `file` with `identity` and `size`: the same
/// file, longer than before, the checked bytes as they were.
bool MemoryHolds(const LogMemory& memory, host::FileHandle file, const host::FileIdentity& identity,
                 uint64_t size, int* error);
