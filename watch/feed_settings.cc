/*
 * Reads the feed's settings from the environment and puts into words what is wrong with a value.
 * The check and the reading share the same helpers, so a value that passes the one is understood
 * by the other. The check comes first: on a problem the defaults are returned and nothing from the
 * environment is taken.
 */
#include "watch/feed_settings.h"

#include "host/environment.h"

namespace {

// True when `text` is `word` (in lower case) in any case.
bool SameWord(const std::string& text, const char* word) {
  size_t i = 0;
  for (; i < text.size() && word[i] != '\0'; ++i) {
    char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != word[i]) return false;
  }
  // Both must end together: "upload" and "uploadsx" each fail against "uploads".
  return i == text.size() && word[i] == '\0';
}

// The entries' count `text` gives: 1 to kMostFeedEntries, else 0.
int EntriesCount(const std::string& text) {
  // Digits alone, three at most, keep std::stoi from throwing; "0050" is refused for its length,
  // and "000" comes out as 0, which counts as invalid.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  int count = std::stoi(text);
  return count <= kMostFeedEntries ? count : 0;
}

std::string Setting(const char* name) {
  const char* value = host::LookUpEnvironmentText(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string FeedSettingProblem(const std::string& name, const std::string& value) {
  if (name == "FEED_KINDS" && !value.empty() && !SameWord(value, "uploads") &&
      !SameWord(value, "all"))
    return "FEED_KINDS=" + value + " is neither uploads (new files only) nor all";
  if (name == "FEED_ENTRIES" && !value.empty() && EntriesCount(value) == 0)
    return "FEED_ENTRIES=" + value + " is not a number from 1 to " +
           std::to_string(kMostFeedEntries);
  return "";
}

FeedSettings FeedSettingsFromEnvironment(std::string* problem) {
  FeedSettings settings;
  *problem = "";
  for (const char* name : {"FEED_KINDS", "FEED_ENTRIES"}) {
    if (problem->empty()) *problem = FeedSettingProblem(name, Setting(name));
  }
  if (!problem->empty()) return settings;
  const char* file = host::LookUpEnvironment("FEED");
  settings.file = file != nullptr ? file : "";
  settings.downloads = SameWord(Setting("FEED_KINDS"), "all");
  // An unset or empty FEED_ENTRIES also counts as 0 and leaves the default in place.
  if (int count = EntriesCount(Setting("FEED_ENTRIES")); count > 0) settings.entries = count;
  settings.page_url = Setting("PAGE_URL");
  return settings;
}
