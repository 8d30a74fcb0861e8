#include "web/board_feed.h"

#include <ctime>
#include <vector>

#include "text/io_stop.h"
#include "web/atom_feed.h"
#include "web/name_uuid.h"

namespace {

// The namespace of every id this program makes.
constexpr Uuid kOwnNamespace = {0x6E, 0x07, 0xF6, 0x64, 0x4A, 0x75, 0x43, 0x48,
                                0x84, 0x70, 0x7F, 0x3F, 0xA9, 0xF0, 0x57, 0x90};

}  // namespace

std::string FeedId(const WebSettings& settings) {
  if (!settings.feed_id.empty()) return settings.feed_id;
  std::string name = !settings.board_name.empty() ? settings.board_name : TitleOf(settings);
  return UuidUrn(NameUuid(kOwnNamespace, "board\n" + name));
}

bool MakeBoardFeed(const std::string& log, const WebSettings& settings, std::string* feed,
                   std::string* problem, LogMemory* memory) {
  if (log.empty()) {
    *problem = "the board's file names no transfer log on its line 46";
    return false;
  }
  std::vector<LoggedTransfer> newest;
  if (int error =
          ReadNewestTransfers(log, settings.feed_downloads, settings.feed_entries, &newest, memory);
      error != 0) {
    *problem = "the log " + log + " cannot be read: " + ErrorMeaning(error);
    return false;
  }
  FeedHead head;
  head.title = TitleOf(settings);
  head.author = !settings.sysop_name.empty()   ? settings.sysop_name
                : !settings.board_name.empty() ? settings.board_name
                                               : head.title;
  head.id = FeedId(settings);
  head.self_url = settings.feed_url;
  head.page_url = settings.page_url;
  head.made_at = std::time(nullptr);
  head.encoding = settings.encoding;
  Uuid space = NameUuid(kOwnNamespace, "feed\n" + head.id);
  std::vector<FeedEntry> entries;
  for (const LoggedTransfer& logged : newest) {
    std::string name = logged.line + "\n" + std::to_string(logged.twins_before);
    entries.push_back({UuidUrn(NameUuid(space, name)), logged.transfer});
  }
  *feed = RenderAtomFeed(head, entries);
  return true;
}
