#pragma once

#include <string>

/// One transfer log line as boards write it, with its CR LF: `kind` 'U' or 'D', then the
/// caller, the date, the time, the file, protocol Z, no errors and `rate`. The one maker of
/// log lines for the C++ tests; tests/machines/board.py's log_line is the same for Python.
std::string LogLine(char kind, const std::string& user, const std::string& file,
                    const std::string& date = "12-22-26", const std::string& time = "18:30",
                    const std::string& rate = "900");
