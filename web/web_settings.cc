#include "web/web_settings.h"

#include <ctime>

#include "host/environment.h"

namespace {

// The settings that are text, each with where it goes.
struct TextSetting {
  const char* name;
  std::string WebSettings::*value;
};
const TextSetting kTextSettings[] = {
    {"BOARDNAME", &WebSettings::board_name},  {"SYSOPNAME", &WebSettings::sysop_name},
    {"PAGE_TITLE", &WebSettings::page_title}, {"PAGE_URL", &WebSettings::page_url},
    {"FEED_URL", &WebSettings::feed_url},     {"FEED_ID", &WebSettings::feed_id},
};
// The settings that are host paths.
const char* const kFileSettings[] = {"PAGE", "FEED"};
// The settings that must be one of a few words or a number.
const char* const kCheckedSettings[] = {"FEED_KINDS", "FEED_ENTRIES", "BOARD_ENCODING"};

// True when `text` is `word` (in lower case) in any case.
bool SameWord(const std::string& text, const char* word) {
  size_t i = 0;
  for (; i < text.size() && word[i] != '\0'; ++i) {
    char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != word[i]) return false;
  }
  return i == text.size() && word[i] == '\0';
}

// The entries' count `text` gives: 1 to kMostFeedEntries, else 0.
int EntriesCount(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  int count = std::stoi(text);
  return count <= kMostFeedEntries ? count : 0;
}

// An IRI's form as far as a feed's id needs it: a scheme, a colon, and text without blanks,
// controls or the characters an IRI never holds.
bool LooksLikeIri(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(i > 0 && other)) return false;
  }
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127 || std::string("<>\"{}|\\^`").find(c) != std::string::npos)
      return false;
  }
  return true;
}

std::string TextOf(const char* name) {
  const char* value = host::LookUpEnvironmentText(name);
  return value != nullptr ? value : "";
}

}  // namespace

const char kFallbackTitle[] = "Newest transfers";

bool IsWebSetting(const std::string& name) {
  for (const TextSetting& setting : kTextSettings)
    if (name == setting.name) return true;
  for (const char* setting : kFileSettings)
    if (name == setting) return true;
  for (const char* setting : kCheckedSettings)
    if (name == setting) return true;
  return false;
}

std::string WebSettingProblem(const std::string& name, const std::string& value) {
  if (name == "FEED_KINDS" && !value.empty() && !SameWord(value, "uploads") &&
      !SameWord(value, "all"))
    return "FEED_KINDS=" + value + " is neither uploads (new files only) nor all";
  if (name == "FEED_ENTRIES" && !value.empty() && EntriesCount(value) == 0)
    return "FEED_ENTRIES=" + value + " is not a number from 1 to " +
           std::to_string(kMostFeedEntries);
  TextEncoding ignored;
  if (name == "BOARD_ENCODING" && !value.empty() && !EncodingNamed(value, &ignored))
    return "BOARD_ENCODING=" + value + " is none of auto, cp437 and utf-8";
  if (name == "FEED_ID" && !value.empty() && !LooksLikeIri(value))
    return "FEED_ID=" + value + " is no IRI (such as tag:bbs.example,2027:transfers)";
  return "";
}

WebSettings WebSettingsFromEnvironment(std::string* problem) {
  WebSettings settings;
  *problem = "";
  for (const char* name : kCheckedSettings)
    if (problem->empty()) *problem = WebSettingProblem(name, TextOf(name));
  if (problem->empty()) *problem = WebSettingProblem("FEED_ID", TextOf("FEED_ID"));
  for (const TextSetting& setting : kTextSettings) settings.*setting.value = TextOf(setting.name);
  // Each value is taken before the next look-up: a host may give them in one buffer.
  const char* page = host::LookUpEnvironment("PAGE");
  settings.page = page != nullptr ? page : "";
  const char* feed = host::LookUpEnvironment("FEED");
  settings.feed = feed != nullptr ? feed : "";
  settings.feed_downloads = SameWord(TextOf("FEED_KINDS"), "all");
  if (int count = EntriesCount(TextOf("FEED_ENTRIES")); count > 0) settings.feed_entries = count;
  EncodingNamed(TextOf("BOARD_ENCODING"), &settings.encoding);
  return settings;
}

std::string TitleOf(const WebSettings& settings, const std::string& fallback) {
  if (!settings.page_title.empty()) return settings.page_title;
  return !settings.board_name.empty() ? settings.board_name : fallback;
}

PublicPage PublicPageOf(const WebSettings& settings, const std::string& fallback_title) {
  PublicPage page;
  if (!settings.board_name.empty()) page.information["BOARDNAME"] = settings.board_name;
  if (!settings.sysop_name.empty()) page.information["SYSOPNAME"] = settings.sysop_name;
  page.title = TitleOf(settings, fallback_title);
  page.feed_url = settings.feed_url;
  page.made_at = std::time(nullptr);
  return page;
}
