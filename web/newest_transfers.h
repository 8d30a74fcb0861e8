#pragma once

#include <string>
#include <vector>

#include "web/transfer_line.h"

/// A transfer of the log, with what tells its line apart from every other.
struct LoggedTransfer {
  Transfer transfer;
  std::string line;      ///< the line's bytes as the log holds them, truncated at 255
  int twins_before = 0;  ///< lines alike to the byte among the transfers of its kind before it
};

/// How far back a line's twins are counted: that many transfers of its kind.
constexpr int kTwinWindow = 64;

/// Reads the transfer log `log_name` (a name as kvz-xfer takes it, DOS names included) once,
/// to the end of its text, and gives its newest `count` uploads (with `downloads`, its
/// transfers), newest first. 0 or the error number.
int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest);
