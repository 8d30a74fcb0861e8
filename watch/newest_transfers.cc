/*
 * Reads a transfer log from its first line to its last and hands back the last `count` transfers,
 * newest first. They pass through a ring of `count` slots that is overwritten in turn, so the
 * number kept does not grow with the log. Each also carries how many equal lines came shortly
 * before it, compared by hash.
 */
#include "watch/newest_transfers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "text/text_reader.h"

namespace {

// FNV-1a: a line's hash, for finding its twins quickly.
uint64_t LineHash(std::string_view line) {
  uint64_t hash = 0xCBF29CE484222325u;
  // The cast keeps a character above 127 from being sign-extended into the hash's upper bits.
  for (char c : line) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
  return hash;
}

// The hashes of the newest lines of one kind, to count a line's twins among them.
struct RecentLines {
  std::array<uint64_t, kTwinWindow> hashes = {};
  long seen = 0;

  // How many of the recent lines have `hash`; then `hash` is one of them.
  int CountAndAdd(uint64_t hash) {
    int twins = 0;
    // Until the window is full only the filled slots are compared, since the 0 in an unused one is
    // no line's hash.
    long held = seen < kTwinWindow ? seen : kTwinWindow;
    for (long i = 0; i < held; ++i) twins += hashes[static_cast<size_t>(i)] == hash ? 1 : 0;
    hashes[static_cast<size_t>(seen++ % kTwinWindow)] = hash;
    return twins;
  }
};

}  // namespace

int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest) {
  newest->clear();
  auto log = std::make_unique<InputTextFile>();
  int error = log->OpenRead(String255(log_name.c_str()));
  if (error != 0) return error;
  std::vector<LoggedTransfer> ring(static_cast<size_t>(count));
  long taken = 0;
  RecentLines uploads, others;
  String255 line;
  Transfer transfer;
  for (bool at_end = false; error == 0;) {
    if ((error = log->AtEnd(&at_end)) != 0 || at_end) break;
    if ((error = log->ReadLineInto(line)) != 0) break;
    std::string_view text(reinterpret_cast<const char*>(line.Bytes()),
                          static_cast<size_t>(line.Length()));
    char kind = TransferKind(text);
    if (kind == 0 || (kind == 'D' && !downloads)) continue;
    if (!ReadTransfer(text, &transfer)) continue;
    // `count` must be at least 1, as the remainder is taken by it.
    LoggedTransfer& slot = ring[static_cast<size_t>(taken % count)];
    slot.transfer = std::move(transfer);
    slot.line = text;
    slot.twins_before = (kind == 'U' ? uploads : others).CountAndAdd(LineHash(text));
    ++taken;
  }
  // The log is closed after a read error too, and the first error is the one returned, with
  // `newest` left empty.
  int close_error = log->Close();
  if (error == 0) error = close_error;
  if (error != 0) return error;
  // With a count of 3 and 5 taken, i runs 4, 3, 2 and reads slots 1, 0, 2.
  for (long i = taken - 1; i >= 0 && i >= taken - count; --i)
    newest->push_back(std::move(ring[static_cast<size_t>(i % count)]));
  return 0;
}
