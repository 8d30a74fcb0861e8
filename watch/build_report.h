#pragma once

#include <string>

#include "host/process.h"
#include "web/publish.h"

/// The lines a build leaves on the screen: the local time, what changed, and the outcome;
/// for a failed run its exit code and its own messages, the banner left out.
std::string DescribeBuild(const std::string& when, const std::string& what_changed, int start_error,
                          const host::ChildResult& run, long milliseconds, bool stopped);

/// The local time as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeNow();

/// The lines that say what of the page and the feed stays as it was after `done`, and which
/// DIR files could not be read; "" when all was made.
std::string DescribePublication(const Publication& done, const std::string& base_dir,
                                const WebSettings& settings);
