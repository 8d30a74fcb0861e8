#pragma once

#include <ctime>
#include <string>

/// `time` in UTC as RFC 3339 writes it, "2026-12-24T07:45:12Z", for the page and the feed
/// alike; the start of DOS's clock where the host cannot say it.
std::string UtcTimeText(std::time_t time);
