#pragma once

#include <string>

/// Watches the files a run of kvz-xfer reads for `base_dir` and runs kvz-xfer once at the
/// start and again shortly after each change, until a stop is requested. Gives the exit code.
int WatchBoard(const std::string& base_dir);
