#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "web/transfer_line.h"

/// A transfer of the log, with what tells its line apart from every other.
struct LoggedTransfer {
  Transfer transfer;
  std::string line;      ///< the line's bytes as the log holds them, truncated at 255
  int twins_before = 0;  ///< lines alike to the byte among the transfers of its kind before it
};

/// How far back a line's twins are counted: that many transfers of its kind.
constexpr int kTwinWindow = 64;

/// The transfers of a log that its newest `count` of the wanted kinds and their twins are
/// chosen from, each kind newest first with its lines' places in the log: no more of each
/// kind than `count` and their twins' window, so that whatever the log, it holds little.
class TransferChoice {
 public:
  TransferChoice(int count, bool downloads);

  /// Whether lines of `kind` ('U' or 'D') are wanted.
  bool Wants(char kind) const { return kind == 'U' || (kind == 'D' && wants_downloads_); }
  /// Takes a transfer older than all it holds, where its kind has room left.
  void AddOlder(char kind, const std::string& line, uint64_t place);
  /// Takes a transfer newer than all it holds, dropping the oldest of its kind for room.
  void AddNewer(char kind, const std::string& line, uint64_t place);
  /// Takes the transfers of `older`, all older than its own, as room allows.
  void AppendOlder(const TransferChoice& older);
  /// Forgets the transfers at `place` and after.
  void ForgetFrom(uint64_t place);
  /// True when it holds the newest `count` and their twins' windows, as far as the lines
  /// it was given go: give it older ones until then, or until the log's start.
  bool Enough() const;
  /// The newest `count` transfers of both kinds, newest first, each with its twins.
  void Take(std::vector<LoggedTransfer>* newest) const;

 private:
  struct Kept {
    std::string line;
    uint64_t place;
  };
  using Kind = std::deque<Kept>;  // newest first

  Kind& Of(char kind) { return kind == 'U' ? uploads_ : downloads_; }
  const Kind& Of(char kind) const { return kind == 'U' ? uploads_ : downloads_; }
  void Chosen(size_t* uploads, size_t* downloads) const;

  // Calls `visit` with the kind and the place in it of each of the newest `count`, newest
  // first: the two kinds merged by their places in the log.
  template <typename Visit>
  void ForEachChosen(Visit visit) const {
    size_t upload = 0, download = 0;
    for (size_t taken = 0; taken < count_; ++taken) {
      bool any_upload = upload < uploads_.size(), any_download = download < downloads_.size();
      if (!any_upload && !any_download) return;
      bool is_upload =
          !any_download || (any_upload && uploads_[upload].place > downloads_[download].place);
      is_upload ? visit(uploads_, upload++) : visit(downloads_, download++);
    }
  }

  size_t count_, room_;
  bool wants_downloads_;
  Kind uploads_, downloads_;
};
