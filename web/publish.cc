#include "web/publish.h"

#include "display/whole_file.h"
#include "settings/run_inputs.h"
#include "text/io_stop.h"
#include "web/board_feed.h"
#include "web/public_page.h"

namespace {

// The list as a page for the public; the line that says why it stays as it was, or "".
std::string WritePage(const std::string& base_dir, const WebSettings& settings) {
  std::string list;
  int error = ReadWholeFile(base_dir + run_inputs::kListName, &list);
  if (error == 0) error = ReplaceWholeFile(settings.page, PublicPageHtml(list, settings));
  if (error == 0) return "";
  return "  the page " + settings.page + " cannot be written: " + ErrorMeaning(error) +
         "; the old page stays\n";
}

}  // namespace

Publication PublishBoard(const std::string& base_dir, const std::string& log,
                         const WebSettings& settings, Publish what, LogMemory* memory) {
  Publication done;
  if (what == Publish::kPageAndFeed && !settings.page.empty())
    done.failures += WritePage(base_dir, settings);
  if (what != Publish::kFeedText && settings.feed.empty()) return done;
  if (!MakeBoardFeed(log, settings, &done.feed, &done.feed_problem, memory)) {
    done.failures += "  the feed " + settings.feed + " cannot be made: " + done.feed_problem +
                     "; the old feed stays\n";
    return done;
  }
  if (what == Publish::kFeedText) return done;
  if (int error = ReplaceWholeFile(settings.feed, done.feed); error != 0)
    done.failures += "  the feed " + settings.feed + " cannot be written: " + ErrorMeaning(error) +
                     "; the old feed stays\n";
  return done;
}
