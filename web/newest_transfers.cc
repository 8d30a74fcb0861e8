#include "web/newest_transfers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "text/text_reader.h"

namespace {

// Lines of a wanted kind kept beyond the feed's entries and their twins' window, for lines
// that begin as transfers but are none (no date, too few fields).
constexpr int kSpareLines = 64;
// The bytes a read on after an append checks, beside those of the kept lines: the log's
// first ones and its last ones, which a rewrite of the whole log changes.
constexpr uint64_t kCheckedHead = 4 * 1024;
constexpr uint64_t kCheckedTail = 64 * 1024;
// The block of the line by line reading, which only pipes and the rare logs of lines that
// begin as transfers but are none take.
constexpr size_t kLineByLineBlock = 16 * 1024;
// The most a line's bytes that are kept, as a DOS text line read into a String255.
constexpr size_t kLongestLine = 255;

// One kind's transfers, newest first: each line's bytes and its place in the log.
struct KindTransfers {
  std::vector<std::string> lines;
  std::vector<uint64_t> places;
  bool complete = true;  // false when lines were lost that the newest wanted ones may need
};

std::string_view View(const String255& line) {
  return {reinterpret_cast<const char*>(line.Bytes()), static_cast<size_t>(line.Length())};
}

// How many of the transfers after `at` (older ones) are alike to it.
int TwinsBefore(const KindTransfers& kind, size_t at) {
  int twins = 0;
  for (size_t older = at + 1; older < kind.lines.size() && older <= at + kTwinWindow; ++older)
    twins += kind.lines[older] == kind.lines[at] ? 1 : 0;
  return twins;
}

// The newest `count` transfers of both kinds, newest first, each with its twins.
void TakeNewest(const KindTransfers& uploads, const KindTransfers& downloads, int count,
                std::vector<LoggedTransfer>* newest) {
  size_t next_upload = 0, next_download = 0;
  for (int taken = 0; taken < count; ++taken) {
    bool any_upload = next_upload < uploads.lines.size();
    bool any_download = next_download < downloads.lines.size();
    if (!any_upload && !any_download) return;
    bool upload = !any_download ||
                  (any_upload && uploads.places[next_upload] > downloads.places[next_download]);
    const KindTransfers& kind = upload ? uploads : downloads;
    size_t& at = upload ? next_upload : next_download;
    LoggedTransfer logged;
    logged.line = kind.lines[at];
    ReadTransfer(logged.line, &logged.transfer);
    logged.twins_before = TwinsBefore(kind, at);
    newest->push_back(std::move(logged));
    ++at;
  }
}

// The line by line reading, for a log that is no regular file (a pipe) and for one with
// more lines that begin as transfers but are none than the fast reading keeps: every line
// read whole, and with `check_each` every candidate checked.
class LineByLine {
 public:
  LineByLine(int kept, bool downloads)
      : kept_(static_cast<size_t>(kept)), want_downloads_(downloads) {}

  /// Reads the log open in `log` to the end of its text, and closes it.
  int Read(TextReader& log, bool check_each) {
    int error = 0;
    String255 line;
    for (uint64_t order = 0;; ++order) {
      bool at_end = false;
      if ((error = log.AtEnd(&at_end)) != 0 || at_end) break;
      if ((error = log.ReadLineInto(line)) != 0) break;
      char kind = TransferKind(View(line));
      if (kind == 0 || (kind == 'D' && !want_downloads_)) continue;
      if (check_each && !IsTransfer(View(line))) continue;
      Keep(kind == 'U' ? uploads_ : downloads_, line, order);
    }
    int close_error = log.Close();
    return error != 0 ? error : close_error;
  }

  /// The transfers of `kind` kept, newest first.
  KindTransfers Transfers(char kind, size_t wanted) const {
    const Kept& kept = kind == 'U' ? uploads_ : downloads_;
    KindTransfers transfers;
    for (size_t back = kept.lines.size(); back-- > 0;) {
      if (!IsTransfer(kept.lines[back])) continue;
      transfers.lines.push_back(kept.lines[back]);
      transfers.places.push_back(kept.places[back]);
    }
    transfers.complete = !kept.dropped || transfers.lines.size() >= wanted;
    return transfers;
  }

 private:
  struct Kept {
    std::vector<std::string> lines;  // oldest first
    std::vector<uint64_t> places;
    bool dropped = false;
  };

  void Keep(Kept& kept, const String255& line, uint64_t order) {
    if (kept.lines.size() == kept_) {
      kept.lines.erase(kept.lines.begin());
      kept.places.erase(kept.places.begin());
      kept.dropped = true;
    }
    kept.lines.emplace_back(View(line));
    kept.places.push_back(order);
  }

  size_t kept_;
  bool want_downloads_;
  Kept uploads_, downloads_;
};

// Reads `log`, open already, line by line; where that kept too few, once more with each
// line checked.
int ReadLineByLine(TextReader& log, bool downloads, int count,
                   std::vector<LoggedTransfer>* newest) {
  const size_t wanted = static_cast<size_t>(count + kTwinWindow);
  for (bool check_each : {false, true}) {
    LineByLine reading(count + kTwinWindow + kSpareLines, downloads);
    int error = check_each ? log.OpenRead(log.Name()) : 0;
    if (error != 0 || (error = reading.Read(log, check_each)) != 0) return error;
    KindTransfers uploads = reading.Transfers('U', wanted);
    KindTransfers others = reading.Transfers('D', wanted);
    if ((uploads.complete && others.complete) || check_each) {
      TakeNewest(uploads, others, count, newest);
      return 0;
    }
  }
  return 0;
}

// The block the fast reading reads through, one for the program: the watcher reads one log
// at a time.
uint8_t* Block() {
  alignas(host::kBlockAlignment) static uint8_t block[host::kReadBlockSize];
  return block;
}

// Reads `from` to the end of the file, or to the end of its text, into `scan`.
int ScanFrom(const TextReader& log, uint64_t from, LogScan* scan) {
  uint8_t* block = Block();
  for (uint64_t offset = from; !scan->Ended();) {
    size_t got = 0;
    int error = host::ReadBytesAt(log.Handle(), offset, block, host::kReadBlockSize, &got);
    if (error != 0) return error;
    if (got == 0) return 0;
    scan->Take(block, got);
    offset += got;
  }
  return 0;
}

// A hash of `size` bytes, eight at a time, going on from `value`.
uint64_t Hash(const uint8_t* bytes, size_t size, uint64_t value) {
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    value = (value ^ word) * 0x100000001B3u;
    value ^= value >> 29;
  }
  for (; at < size; ++at) value = (value ^ bytes[at]) * 0x100000001B3u;
  return value;
}

// A hash of the bytes from `from` to `to`; false when they are no longer all there.
bool HashOf(const TextReader& log, uint64_t from, uint64_t to, uint64_t* hash, int* error) {
  uint8_t* block = Block();
  uint64_t value = 0x9E3779B97F4A7C15u ^ (to - from);
  for (uint64_t offset = from; offset < to;) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(to - offset, host::kReadBlockSize));
    size_t got = 0;
    if ((*error = host::ReadBytesAt(log.Handle(), offset, block, want, &got)) != 0) return false;
    if (got != want) return false;
    value = Hash(block, got, value);
    offset += got;
  }
  *hash = value;
  return true;
}

// The bytes from the oldest kept line to the end of the text, read at once where they are
// few enough, so that the kept lines and their check cost one read rather than one a line.
class Window {
 public:
  /// Reads the bytes from `from` to `to`, where they are no more than kMostBytes.
  int Load(const TextReader& log, uint64_t from, uint64_t to) {
    if (to - from > kMostBytes) return 0;
    bytes_.resize(static_cast<size_t>(to - from));
    size_t got = 0;
    int error = host::ReadBytesAt(log.Handle(), from, bytes_.data(), bytes_.size(), &got);
    if (error != 0) return error;
    if (got != bytes_.size()) return host::kDiskReadError;  // the file shrank meanwhile
    from_ = from;
    loaded_ = true;
    return 0;
  }

  /// The line that starts at `start`, as a DOS text line read into a String255 holds it.
  int LineAt(const TextReader& log, uint64_t start, uint64_t text_end, std::string* line) const {
    size_t want = static_cast<size_t>(std::min<uint64_t>(text_end - start, kLongestLine));
    uint8_t read[kLongestLine];
    const uint8_t* bytes = read;
    size_t got = 0;
    if (loaded_ && start >= from_ && start + want <= from_ + bytes_.size()) {
      bytes = bytes_.data() + (start - from_);
      got = want;
    } else if (int error = host::ReadBytesAt(log.Handle(), start, read, want, &got); error != 0) {
      return error;
    }
    const void* end = std::memchr(bytes, kCarriageReturn, got);
    line->assign(
        reinterpret_cast<const char*>(bytes),
        end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) : got);
    return 0;
  }

  /// A hash of the bytes from `from` to `to`, as HashOf gives it.
  bool HashOf(const TextReader& log, uint64_t from, uint64_t to, uint64_t* hash, int* error) const {
    if (!loaded_ || from != from_ || to != from_ + bytes_.size())
      return ::HashOf(log, from, to, hash, error);
    *hash = Hash(bytes_.data(), bytes_.size(), 0x9E3779B97F4A7C15u ^ (to - from));
    return true;
  }

 private:
  static constexpr uint64_t kMostBytes = 4 << 20;
  std::vector<uint8_t> bytes_;
  uint64_t from_ = 0;
  bool loaded_ = false;
};

// The kept lines of `kind` that are transfers, newest first.
int KeptTransfers(const TextReader& log, const Window& window, const LogScan& scan, char kind,
                  size_t wanted, KindTransfers* transfers) {
  std::vector<uint64_t> starts = scan.Starts(kind);
  std::string line;
  for (size_t back = starts.size(); back-- > 0 && transfers->lines.size() < wanted;) {
    if (int error = window.LineAt(log, starts[back], scan.TextEnd(), &line); error != 0)
      return error;
    if (!IsTransfer(line)) continue;
    transfers->lines.push_back(line);
    transfers->places.push_back(starts[back]);
  }
  transfers->complete = !scan.Dropped(kind) || transfers->lines.size() >= wanted;
  return 0;
}

// True when what `memory` kept of the log open as `log` still holds: the same file, longer
// than before, and the checked bytes as they were.
bool StillHolds(const TextReader& log, const host::FileIdentity& identity, const LogMemory& memory,
                int* error) {
  if (memory.scan == nullptr || !(identity == memory.identity)) return false;
  if (log.Size() <= memory.size) return false;
  uint64_t hash = 0, head = 0;
  return HashOf(log, memory.checked_from, memory.checked_to, &hash, error) &&
         HashOf(log, 0, std::min(kCheckedHead, memory.checked_from), &head, error) &&
         (hash ^ head) == memory.check;
}

// Reads the log open as `log` with the pass that `memory` kept or a new one, and keeps the
// pass and its check in `memory`.
int ReadFast(const TextReader& log, const std::string& log_name, bool downloads, int count,
             std::vector<LoggedTransfer>* newest, LogMemory* memory, bool* complete) {
  host::FileIdentity identity;
  bool identified = memory != nullptr && host::IdentifyFile(log.Handle(), &identity) == 0;
  bool same = memory != nullptr && memory->log_name == log_name && memory->downloads == downloads &&
              memory->count == count;
  int error = 0;
  std::unique_ptr<LogScan> scan;
  if (identified && same && StillHolds(log, identity, *memory, &error)) {
    scan = std::move(memory->scan);
  }
  if (error != 0) return error;
  bool full = scan == nullptr;
  if (full) scan = std::make_unique<LogScan>(count + kTwinWindow + kSpareLines, downloads);
  if ((error = ScanFrom(log, scan->Scanned(), scan.get())) != 0) return error;
  // What the next read checks: from the oldest kept line to the end of the text, its
  // Ctrl-Z included.
  uint64_t checked_to = scan->Ended() ? scan->TextEnd() + 1 : scan->Scanned();
  uint64_t checked_from =
      std::min(scan->OldestKept(), checked_to > kCheckedTail ? checked_to - kCheckedTail : 0);
  Window window;
  if ((error = window.Load(log, checked_from, checked_to)) != 0) return error;
  const size_t wanted = static_cast<size_t>(count + kTwinWindow);
  KindTransfers uploads, others;
  if ((error = KeptTransfers(log, window, *scan, 'U', wanted, &uploads)) != 0 ||
      (error = KeptTransfers(log, window, *scan, 'D', wanted, &others)) != 0)
    return error;
  *complete = uploads.complete && others.complete;
  if (!*complete) return 0;
  TakeNewest(uploads, others, count, newest);
  if (!identified) return 0;
  uint64_t check = 0, head = 0;
  if (!window.HashOf(log, checked_from, checked_to, &check, &error) ||
      !HashOf(log, 0, std::min(kCheckedHead, checked_from), &head, &error))
    return error != 0 ? error : host::kDiskReadError;
  check ^= head;
  memory->log_name = log_name;
  memory->downloads = downloads;
  memory->count = count;
  memory->identity = identity;
  memory->size = std::max(log.Size(), scan->Scanned());
  memory->checked_from = checked_from;
  memory->checked_to = checked_to;
  memory->check = check;
  memory->last_read_full = full;
  memory->scan = std::move(scan);
  return 0;
}

}  // namespace

int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest, LogMemory* memory) {
  newest->clear();
  // One open for both readings: a file is read fast, by offsets through a block of the fast
  // reading's own, and a pipe line by line, once, as it comes.
  auto log = std::make_unique<TextReaderWithBlock<kLineByLineBlock>>();
  int error = log->OpenRead(String255(log_name.c_str()));
  bool complete = false;
  if (error == 0 && log->Seekable()) {
    error = ReadFast(*log, log_name, downloads, count, newest, memory, &complete);
    if (int close_error = log->Close(); error == 0) error = close_error;
    if (error == 0 && !complete) error = log->OpenRead(String255(log_name.c_str()));
  }
  if (error != 0 || !complete) {
    if (memory != nullptr) memory->Forget();
    newest->clear();
  }
  if (error != 0 || complete) return error;
  // A pipe, or more lines that begin as transfers but are none than the fast reading keeps.
  if (memory != nullptr) memory->last_read_full = true;
  return ReadLineByLine(*log, downloads, count, newest);
}
