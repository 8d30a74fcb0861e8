/*
 * Builds the board's feed from its transfer log, its DIR files and its settings. MakeBoardFeed
 * gets the newest transfers, from memory or from the log, has Listings look up the uploads among
 * them, gives each an id and hands all of it to RenderAtomFeed. Ids are UUIDs made from names, so
 * equal input gives equal ids in each run and nothing need be stored for them.
 */
#include "web/board_feed.h"

#include <ctime>
#include <map>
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
  // The "board\n" prefix keeps these names apart from the "feed\n" names hashed in the same
  // namespace below.
  return UuidUrn(NameUuid(kOwnNamespace, "board\n" + name));
}

namespace {

// What the DIR files say of the uploads among `newest`, from the first that lists each.
std::map<std::string, DirListing> Listings(const std::vector<std::string>& dir_files,
                                           const std::vector<LoggedTransfer>& newest,
                                           std::vector<std::string>* dir_problems) {
  std::map<std::string, DirListing> found;
  std::vector<std::string> wanted;
  for (const LoggedTransfer& logged : newest)
    if (logged.transfer.upload) wanted.push_back(DirName(logged.transfer.file));
  if (wanted.empty()) return found;
  for (const std::string& dir_file : dir_files) {
    // A file that fails is noted and the loop goes on, so the later ones can still supply
    // descriptions.
    if (int error = FindListingsInFile(dir_file, wanted, &found); error != 0)
      dir_problems->push_back("the DIR file " + dir_file + " cannot be read: " +
                              ErrorMeaning(error) + "; its files have no description");
  }
  return found;
}

}  // namespace

bool MakeBoardFeed(const std::string& log, const WebSettings& settings, const FeedReading& reading,
                   std::string* feed, std::string* problem,
                   std::vector<std::string>* dir_problems) {
  if (log.empty()) {
    *problem = "the board's file names no transfer log on its line 46";
    return false;
  }
  std::vector<LoggedTransfer> newest;
  // If the memory cannot supply the transfers, `kept` is false and the log is read after all.
  bool kept =
      reading.log_unchanged && reading.memory != nullptr &&
      KeptNewestTransfers(*reading.memory, settings.feed_downloads, settings.feed_entries, &newest);
  if (int error = kept ? 0
                       : ReadNewestTransfers(log, settings.feed_downloads, settings.feed_entries,
                                             &newest, reading.memory);
      error != 0) {
    *problem = "the log " + log + " cannot be read: " + ErrorMeaning(error);
    return false;
  }
  std::map<std::string, DirListing> listings = Listings(settings.dir_files, newest, dir_problems);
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
  // Entry ids hang on the feed's id, so a change of that id changes every entry's id as well.
  Uuid space = NameUuid(kOwnNamespace, "feed\n" + head.id);
  std::vector<FeedEntry> entries;
  for (const LoggedTransfer& logged : newest) {
    // Equal log lines would get equal ids; the number after the line tells them apart.
    std::string name = logged.line + "\n" + std::to_string(logged.twins_before);
    auto listing =
        logged.transfer.upload ? listings.find(DirName(logged.transfer.file)) : listings.end();
    // The entries point into `listings`, which must stay unchanged and alive until the feed is
    // rendered.
    entries.push_back({UuidUrn(NameUuid(space, name)), logged.transfer,
                       listing != listings.end() ? &listing->second : nullptr});
  }
  *feed = RenderAtomFeed(head, entries);
  return true;
}
