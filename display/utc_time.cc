/*
 * Formats a time in UTC, keeping the 1980 text when gmtime fails or the year exceeds 9999.
 */
#include "display/utc_time.h"

std::string UtcTimeText(std::time_t time) {
  char text[32] = "1980-01-01T00:00:00Z";
  if (const std::tm* utc = std::gmtime(&time); utc != nullptr && utc->tm_year + 1900 <= 9999)
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
  return text;
}
