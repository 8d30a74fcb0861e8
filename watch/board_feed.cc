/*
 * Builds the text of a board's Atom feed from the newest transfers in its log. The log is read
 * first, then the head is filled from the page settings, and finally each transfer gets an id
 * derived from the head's. Those ids are computed from names rather than stored, so changing any
 * string that goes into them makes every entry look new to feed readers.
 */
#include "watch/board_feed.h"

#include <vector>

#include "host/file_system.h"
#include "host/process.h"
#include "text/io_stop.h"
#include "watch/atom_feed.h"
#include "watch/name_uuid.h"
#include "watch/newest_transfers.h"

namespace {

// The namespace of every id this program makes.
constexpr Uuid kOwnNamespace = {0x6E, 0x07, 0xF6, 0x64, 0x4A, 0x75, 0x43, 0x48,
                                0x84, 0x70, 0x7F, 0x3F, 0xA9, 0xF0, 0x57, 0x90};

// The board's folder as a whole host path, without a separator at its end.
std::string BoardFolder(const std::string& base_dir) {
  char host_name[host::kMaxHostName];
  std::string path = base_dir;
  // A name that cannot be resolved is used as it was given.
  if (host::ResolveName(base_dir.c_str(), host_name, sizeof host_name) == 0) path = host_name;
  // The full path goes into the feed's id, so different spellings of a folder should end up alike.
  // Separators at the end are dropped, but a lone "/" stays.
  std::string full = host::FullPath(path.empty() ? "." : path);
  while (full.size() > 1 && (full.back() == '/' || full.back() == '\\')) full.pop_back();
  return full;
}

// The last name of a folder's path.
std::string LastName(const std::string& folder) {
  size_t slash = folder.find_last_of("/\\");
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

}  // namespace

bool MakeBoardFeed(const std::string& base_dir, const std::string& log,
                   const FeedSettings& settings, const PageSettings& page, std::string* feed,
                   std::string* problem) {
  if (log.empty()) {
    *problem = "the board's file names no transfer log on its line 46";
    return false;
  }
  std::vector<LoggedTransfer> newest;
  if (int error = ReadNewestTransfers(log, settings.downloads, settings.entries, &newest);
      error != 0) {
    *problem = "the log " + log + " cannot be read: " + ErrorMeaning(error);
    return false;
  }
  std::string folder = BoardFolder(base_dir);
  // The page's title, its feed's address and its time are the feed's too.
  PublicPage public_page = PublicPageFrom(page, LastName(folder));
  FeedHead head;
  head.title = public_page.title;
  head.author = PageSetting(page, "SYSOPNAME");
  // The author falls back from SYSOPNAME to BOARDNAME and then to the folder's name.
  if (head.author.empty()) head.author = PageSetting(page, "BOARDNAME");
  if (head.author.empty()) head.author = LastName(folder);
  head.self_url = public_page.feed_url;
  head.page_url = settings.page_url;
  head.made_at = public_page.made_at;
  // With a feed address the ids depend on it alone, so the board may move to another folder or
  // machine and keep them. Without one, machine and folder identify the board. The "board" and
  // "feed" prefixes keep the two kinds of name apart.
  Uuid space = head.self_url.empty()
                   ? NameUuid(kOwnNamespace, "board\n" + host::MachineName() + "\n" + folder)
                   : NameUuid(kOwnNamespace, "feed\n" + head.self_url);
  head.id = head.self_url.empty() ? UuidUrn(space) : head.self_url;
  std::vector<FeedEntry> entries;
  for (const LoggedTransfer& logged : newest) {
    // Equal log lines would get equal ids, so the number after the line break tells them apart.
    std::string name = logged.line + "\n" + std::to_string(logged.twins_before);
    entries.push_back({UuidUrn(NameUuid(space, name)), logged.transfer});
  }
  *feed = RenderAtomFeed(head, entries);
  // `*feed` is set only on success and `*problem` only on failure.
  return true;
}
