/*
 * Writes the board's public page and its feed, as far as `what` and the settings ask. Failures are
 * gathered in the returned Publication, so a page that fails does not keep the feed from being
 * made.
 */
#include "web/publish.h"

#include "display/whole_file.h"
#include "settings/run_inputs.h"
#include "web/public_page.h"

namespace {

// The list as a page for the public; what stays as it was, where something does.
void WritePage(const std::string& base_dir, const WebSettings& settings, Publication* done) {
  std::string list;
  // `error` lives on into the else branch; a list that can't be read leaves the old page
  // untouched.
  if (int error = ReadWholeFile(base_dir + run_inputs::kListName, &list); error != 0) {
    done->failures.push_back({PublishFailure::Step::kReadList, error, ""});
  } else if (error = ReplaceWholeFile(settings.page, PublicPageHtml(list, settings)); error != 0) {
    done->failures.push_back({PublishFailure::Step::kWritePage, error, ""});
  }
}

}  // namespace

Publication PublishBoard(const std::string& base_dir, const std::string& log,
                         const WebSettings& settings, Publish what, const FeedReading& reading) {
  Publication done;
  if (what == Publish::kPageAndFeed && !settings.page.empty()) WritePage(base_dir, settings, &done);
  // The feed's text alone needs no file name, so it is made even where the settings give none.
  if (what != Publish::kFeedText && settings.feed.empty()) return done;
  std::string problem;
  if (!MakeBoardFeed(log, settings, reading, &done.feed, &problem, &done.dir_problems)) {
    done.failures.push_back({PublishFailure::Step::kMakeFeed, 0, problem});
    return done;
  }
  if (what == Publish::kFeedText) return done;
  if (int error = ReplaceWholeFile(settings.feed, done.feed); error != 0)
    done.failures.push_back({PublishFailure::Step::kWriteFeed, error, ""});
  return done;
}
