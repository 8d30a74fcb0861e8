#include "web/web_settings.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "display/markup_text.h"
#include "host/environment.h"

namespace {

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

}  // namespace

bool EncodingNamed(const std::string& name, TextEncoding* encoding) {
  for (auto [word, named] :
       {std::pair{"auto", TextEncoding::kAuto}, std::pair{"cp437", TextEncoding::kCp437},
        std::pair{"utf-8", TextEncoding::kUtf8}}) {
    if (!SameWord(name, word)) continue;
    *encoding = named;
    return true;
  }
  return false;
}

namespace {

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
  for (char c : text)
    if (NeverInUrl(static_cast<uint8_t>(c))) return false;
  return true;
}

// The names of `list`, separated by ";", without the blanks around each; none empty.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (size_t at = 0; at <= list.size();) {
    size_t end = std::min(list.find(';', at), list.size());
    size_t first = list.find_first_not_of(' ', at), last = list.find_last_not_of(' ', end - 1);
    if (first < end && last != std::string::npos && last >= first)
      names.push_back(list.substr(first, last + 1 - first));
    at = end + 1;
  }
  return names;
}

// One setting: its name, whether its value is a host path (read as the host gives it, not
// as text), and how its value goes into the settings: "" when it went in, else what is
// wrong with it, and nothing went in.
struct Setting {
  const char* name;
  bool host_path;
  std::string (*take)(const std::string& value, WebSettings* settings);
};

// A text setting's taking: any value goes in as it is.
template <std::string WebSettings::*kMember>
std::string TakeText(const std::string& value, WebSettings* settings) {
  settings->*kMember = value;
  return "";
}

std::string TakeKinds(const std::string& value, WebSettings* settings) {
  if (value.empty()) return "";
  if (!SameWord(value, "uploads") && !SameWord(value, "all"))
    return "is neither uploads (new files only) nor all";
  settings->feed_downloads = SameWord(value, "all");
  return "";
}

std::string TakeEntries(const std::string& value, WebSettings* settings) {
  if (value.empty()) return "";
  int count = EntriesCount(value);
  if (count == 0) return "is not a number from 1 to " + std::to_string(kMostFeedEntries);
  settings->feed_entries = count;
  return "";
}

std::string TakeEncoding(const std::string& value, WebSettings* settings) {
  if (value.empty() || EncodingNamed(value, &settings->encoding)) return "";
  return "is none of auto, cp437 and utf-8";
}

std::string TakeFeedId(const std::string& value, WebSettings* settings) {
  if (!value.empty() && !LooksLikeIri(value))
    return "is no IRI (such as tag:bbs.example,2027:transfers)";
  settings->feed_id = value;
  return "";
}

std::string TakeDirFiles(const std::string& value, WebSettings* settings) {
  settings->dir_files = Names(value);
  return "";
}

// Every setting of the page and the feed, each spelt once.
constexpr Setting kSettings[] = {
    {"PAGE", true, TakeText<&WebSettings::page>},
    {"FEED", true, TakeText<&WebSettings::feed>},
    {"DIR_FILES", true, TakeDirFiles},
    {"BOARDNAME", false, TakeText<&WebSettings::board_name>},
    {"SYSOPNAME", false, TakeText<&WebSettings::sysop_name>},
    {"PAGE_TITLE", false, TakeText<&WebSettings::page_title>},
    {"PAGE_URL", false, TakeText<&WebSettings::page_url>},
    {"FEED_URL", false, TakeText<&WebSettings::feed_url>},
    {"FEED_ID", false, TakeFeedId},
    {"FEED_KINDS", false, TakeKinds},
    {"FEED_ENTRIES", false, TakeEntries},
    {"BOARD_ENCODING", false, TakeEncoding},
};

const Setting* SettingNamed(const std::string& name) {
  for (const Setting& setting : kSettings)
    if (name == setting.name) return &setting;
  return nullptr;
}

// Takes `value` for `setting` into `settings`; what is wrong with it in words, or "".
std::string Take(const Setting& setting, const std::string& value, WebSettings* settings) {
  std::string wrong = setting.take(value, settings);
  return wrong.empty() ? "" : std::string(setting.name) + "=" + value + " " + wrong;
}

}  // namespace

const char kFallbackTitle[] = "Newest transfers";

bool IsWebSetting(const std::string& name) { return SettingNamed(name) != nullptr; }

std::string WebSettingProblem(const std::string& name, const std::string& value) {
  const Setting* setting = SettingNamed(name);
  WebSettings ignored;
  return setting != nullptr ? Take(*setting, value, &ignored) : "";
}

WebSettings WebSettingsFromEnvironment(std::vector<std::string>* problems) {
  WebSettings settings;
  problems->clear();
  for (const Setting& setting : kSettings) {
    // Each value is copied before the next look-up: a host may give them in one buffer.
    const char* found = setting.host_path ? host::LookUpEnvironment(setting.name)
                                          : host::LookUpEnvironmentText(setting.name);
    std::string value = found != nullptr ? found : "";
    if (std::string problem = Take(setting, value, &settings); !problem.empty())
      problems->push_back(problem);
  }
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
