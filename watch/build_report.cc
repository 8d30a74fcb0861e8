/*
 * Turns the outcome of a build, and of the publishing after it, into text for the console. A build
 * gets a headline of time, cause and outcome; the run's own output follows only when it ended with
 * a nonzero code and no stop was asked for. The publication's lines are indented to stand beneath
 * that headline, one for each failure or DIR problem. The functions only return text, and showing
 * it is left to the caller.
 */
#include "watch/build_report.h"

#include <ctime>
#include <sstream>

#include "settings/run_inputs.h"
#include "text/io_stop.h"

namespace {

// The lines of `text`, without their line ends and without kvz-xfer's banner, which every
// run shows first: an empty line, then three lines between two rules.
std::string MessageLines(const std::string& text) {
  std::istringstream lines(text);
  std::string shown;
  int rules = 0;
  // Skipping starts only when the text opens with an empty line and a rule, so output without that
  // opening is kept from its first line.
  bool in_banner = text.rfind("\r\n-----", 0) == 0 || text.rfind("\n-----", 0) == 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (in_banner) {
      // The second rule ends the banner, yet the continue below still drops that rule itself.
      if (line.rfind("-----", 0) == 0 && ++rules == 2) in_banner = false;
      continue;
    }
    if (!line.empty()) shown += "  " + line + "\n";
  }
  return shown;
}

}  // namespace

std::string DescribeBuild(const std::string& when, const std::string& what_changed, int start_error,
                          const host::ChildResult& run, long milliseconds, bool stopped) {
  std::string head = when + " " + what_changed + ": ";
  if (start_error != 0) {
    return head + "kvz-xfer could not be started (error " + std::to_string(start_error) + ")\n";
  }
  // A stop counts only when the run failed: one that ended with 0 despite the request is still
  // reported as rebuilt.
  if (stopped && run.exit_code != 0) return head + "stopped; the old list stays\n";
  if (run.exit_code == 0) return head + "list rebuilt in " + std::to_string(milliseconds) + " ms\n";
  return head + "kvz-xfer ended with exit code " + std::to_string(run.exit_code) + "\n" +
         MessageLines(run.out) + MessageLines(run.err);
}

std::string LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::tm local = *std::localtime(&now);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string DescribePublication(const Publication& done, const std::string& base_dir,
                                const WebSettings& settings) {
  using Step = PublishFailure::Step;
  std::string lines;
  for (const PublishFailure& failure : done.failures) {
    bool page = failure.step == Step::kReadList || failure.step == Step::kWritePage;
    // kReadList sets both flags and gives "the page ... cannot be made"; kWritePage sets only
    // `page` and gives "cannot be written".
    bool made = failure.step == Step::kReadList || failure.step == Step::kMakeFeed;
    std::string why =
        failure.step == Step::kMakeFeed ? failure.reason : ErrorMeaning(failure.error);
    if (failure.step == Step::kReadList)
      why = "the list " + base_dir + run_inputs::kListName + " cannot be read: " + why;
    lines += std::string("  the ") + (page ? "page " + settings.page : "feed " + settings.feed) +
             (made ? " cannot be made: " : " cannot be written: ") + why + "; the old " +
             (page ? "page" : "feed") + " stays\n";
  }
  for (const std::string& problem : done.dir_problems) lines += "  " + problem + "\n";
  return lines;
}
