#pragma once

#include <string>
#include <vector>

#include "web/log_memory.h"
#include "web/transfer_choice.h"

/// Reads the transfer log `log_name` (a name as kvz-xfer takes it, DOS names included) and
/// gives its newest `count` uploads (with `downloads`, its transfers), newest first. A file
/// is read as the list reads it: once to the end of its text, looking only for a Ctrl-Z,
/// then back from there only as far as the newest transfers and their twins' window need.
/// A pipe is read line by line, once, as it comes. With `memory`, where the log plainly grew
/// since the read before, only the new bytes are read: from the new end back to the old one,
/// and no further than the newest transfers need; the read keeps where it stopped, and one
/// that fails keeps nothing. 0 or the error number.
int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest, LogMemory* memory = nullptr);

/// The newest transfers of the last read that `memory` kept, as that read gave them, without
/// reading the log; false where it kept none for `downloads` and `count`.
bool KeptNewestTransfers(const LogMemory& memory, bool downloads, int count,
                         std::vector<LoggedTransfer>* newest);
