/*
 * Keeps a bounded queue of log lines for each kind, newest first, and merges the two by log place
 * to pick the newest `count`. Nothing is sorted, so lines must arrive in log order in either
 * direction. Take() counts twins from the lines held, so its counts are complete only once
 * Enough() holds or the log's start is reached.
 */
#include "web/transfer_choice.h"

namespace {

// How many of the transfers after `at` in `kind` (older ones) are alike to it.
template <typename Kind>
int TwinsBefore(const Kind& kind, size_t at) {
  // Three equal lines in the window get 2, 1 and 0, newest first.
  int twins = 0;
  for (size_t older = at + 1; older < kind.size() && older <= at + kTwinWindow; ++older)
    twins += kind[older].line == kind[at].line ? 1 : 0;
  return twins;
}

}  // namespace

// One kind may supply all `count`, and its oldest still needs a full window: 50 asked for gives
// room for 114.
TransferChoice::TransferChoice(int count, bool downloads)
    : count_(static_cast<size_t>(count)),
      room_(static_cast<size_t>(count + kTwinWindow)),
      wants_downloads_(downloads) {}

void TransferChoice::AddOlder(char kind, const std::string& line, uint64_t place) {
  if (Wants(kind) && Of(kind).size() < room_) Of(kind).push_back({line, place});
}

void TransferChoice::AddNewer(char kind, const std::string& line, uint64_t place) {
  // Of() takes any kind but 'U' for a download, so unwanted kinds must stop here.
  if (!Wants(kind)) return;
  Of(kind).push_front({line, place});
  if (Of(kind).size() > room_) Of(kind).pop_back();
}

void TransferChoice::AppendOlder(const TransferChoice& older) {
  for (char kind : {'U', 'D'})
    for (const Kept& kept : older.Of(kind)) AddOlder(kind, kept.line, kept.place);
}

void TransferChoice::ForgetFrom(uint64_t place) {
  // Places fall from front to back, so the first one below `place` ends the search.
  for (Kind* kind : {&uploads_, &downloads_})
    while (!kind->empty() && kind->front().place >= place) kind->pop_front();
}

// How many of each kind the newest `count` are.
void TransferChoice::Chosen(size_t* uploads, size_t* downloads) const {
  *uploads = *downloads = 0;
  ForEachChosen([&](const Kind& kind, size_t) { ++*(&kind == &uploads_ ? uploads : downloads); });
}

bool TransferChoice::Enough() const {
  size_t uploads = 0, downloads = 0;
  Chosen(&uploads, &downloads);
  if (uploads + downloads < count_) return false;
  // Each kind holds its chosen ones' twins' windows, or all it can hold.
  auto full = [&](const Kind& kind, size_t chosen) {
    // With 30 uploads and 20 downloads chosen, 94 and 84 lines must be held.
    return chosen == 0 || kind.size() >= chosen + kTwinWindow || kind.size() == room_;
  };
  return full(uploads_, uploads) && full(downloads_, downloads);
}

void TransferChoice::Take(std::vector<LoggedTransfer>* newest) const {
  // Appends without clearing `newest`.
  ForEachChosen([&](const Kind& kind, size_t at) {
    LoggedTransfer logged;
    logged.line = kind[at].line;
    ReadTransfer(logged.line, &logged.transfer);
    logged.twins_before = TwinsBefore(kind, at);
    newest->push_back(std::move(logged));
  });
}
