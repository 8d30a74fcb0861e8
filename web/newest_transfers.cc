#include "web/newest_transfers.h"

#include <memory>
#include <string_view>
#include <vector>

#include "text/text_reader.h"

namespace {

// Lines of a wanted kind kept beyond the feed's entries and their twins' window, for lines
// that begin as transfers but are none (no date, too few fields).
constexpr int kSpareLines = 64;

std::string_view View(const String255& line) {
  return {reinterpret_cast<const char*>(line.Bytes()), static_cast<size_t>(line.Length())};
}

// The newest lines of one kind, read straight into their slots: the next line goes to the
// free slot, and stays there only when it is kept.
class KindRing {
 public:
  explicit KindRing(int kept) : slots_(static_cast<size_t>(kept) + 1), orders_(slots_.size()) {}

  /// The slot the next line is read into.
  String255& Free() { return slots_[Index(taken_)]; }
  /// Keeps the line in the free slot, the `order`th of the log.
  void Keep(long order) { orders_[Index(taken_++)] = order; }
  /// Keeps a copy of `line`.
  void Add(const String255& line, long order) {
    Free() = line;
    Keep(order);
  }
  /// The transfers it holds, newest first, as the index of each: false when lines were lost
  /// that the newest `wanted` transfers of the kind may need.
  bool Transfers(long wanted, std::vector<size_t>* transfers) const {
    long held = taken_ < Kept() ? taken_ : Kept();
    for (long back = 0; back < held; ++back) {
      size_t index = Index(taken_ - 1 - back);
      if (IsTransfer(View(slots_[index]))) transfers->push_back(index);
    }
    return taken_ <= Kept() || static_cast<long>(transfers->size()) >= wanted;
  }
  const String255& Line(size_t index) const { return slots_[index]; }
  long Order(size_t index) const { return orders_[index]; }

 private:
  long Kept() const { return static_cast<long>(slots_.size()) - 1; }
  size_t Index(long nth) const { return static_cast<size_t>(nth % (Kept() + 1)); }

  std::vector<String255> slots_;
  std::vector<long> orders_;
  long taken_ = 0;
};

// Reads the log's lines into the rings by their first bytes alone; with `check_each`, only
// the lines that are transfers.
int Scan(const std::string& log_name, bool check_each, KindRing& uploads, KindRing* downloads) {
  auto log = std::make_unique<InputTextFile>();
  int error = log->OpenRead(String255(log_name.c_str()));
  if (error != 0) return error;
  for (long order = 0;; ++order) {
    bool at_end = false;
    if ((error = log->AtEnd(&at_end)) != 0 || at_end) break;
    String255& line = uploads.Free();
    if ((error = log->ReadLineInto(line)) != 0) break;
    char kind = TransferKind(View(line));
    if (kind == 0 || (kind == 'D' && downloads == nullptr)) continue;
    if (check_each && !IsTransfer(View(line))) continue;
    if (kind == 'U') uploads.Keep(order);
    if (kind == 'D') downloads->Add(line, order);
  }
  int close_error = log->Close();
  return error != 0 ? error : close_error;
}

// How many of the transfers after `at` in `transfers` (older ones) are alike to it.
int TwinsBefore(const KindRing& ring, const std::vector<size_t>& transfers, size_t at) {
  int twins = 0;
  for (size_t older = at + 1; older < transfers.size() && older <= at + kTwinWindow; ++older)
    twins += ring.Line(transfers[older]) == ring.Line(transfers[at]) ? 1 : 0;
  return twins;
}

// The newest `count` transfers of both kinds, newest first, each with its twins.
void TakeNewest(const KindRing& uploads, const std::vector<size_t>& upload_list,
                const KindRing& downloads, const std::vector<size_t>& download_list, int count,
                std::vector<LoggedTransfer>* newest) {
  size_t next_upload = 0, next_download = 0;
  for (int taken = 0; taken < count; ++taken) {
    bool any_upload = next_upload < upload_list.size();
    bool any_download = next_download < download_list.size();
    if (!any_upload && !any_download) return;
    bool upload =
        !any_download || (any_upload && uploads.Order(upload_list[next_upload]) >
                                            downloads.Order(download_list[next_download]));
    const KindRing& ring = upload ? uploads : downloads;
    const std::vector<size_t>& list = upload ? upload_list : download_list;
    size_t& at = upload ? next_upload : next_download;
    LoggedTransfer logged;
    logged.line = View(ring.Line(list[at]));
    ReadTransfer(logged.line, &logged.transfer);
    logged.twins_before = TwinsBefore(ring, list, at);
    newest->push_back(std::move(logged));
    ++at;
  }
}

}  // namespace

int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest) {
  newest->clear();
  const int kept = count + kTwinWindow + kSpareLines;
  const long wanted = count + kTwinWindow;
  // Most lines are looked at no further than their first four bytes; only where more than
  // the spare lines of a kind begin as transfers but are none is the log read again, each
  // line checked.
  for (bool check_each : {false, true}) {
    auto uploads = std::make_unique<KindRing>(kept);
    auto others = std::make_unique<KindRing>(downloads ? kept : 0);
    if (int error = Scan(log_name, check_each, *uploads, downloads ? others.get() : nullptr);
        error != 0)
      return error;
    std::vector<size_t> upload_list, download_list;
    if (uploads->Transfers(wanted, &upload_list) && others->Transfers(wanted, &download_list)) {
      TakeNewest(*uploads, upload_list, *others, download_list, count, newest);
      return 0;
    }
  }
  return 0;
}
