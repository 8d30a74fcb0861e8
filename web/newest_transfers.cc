#include "web/newest_transfers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/read_block.h"
#include "text/text_reader.h"
#include "web/line_walk.h"

namespace {

// The block a pipe is read through, line by line.
constexpr size_t kLineByLineBlock = 16 * 1024;

std::string_view View(const String255& line) {
  return {reinterpret_cast<const char*>(line.Bytes()), static_cast<size_t>(line.Length())};
}

// A pipe, read line by line to the end of its text, and closed: each kind's newest kept.
int ReadLineByLine(TextReader& log, TransferChoice* choice) {
  int error = 0;
  String255 line;
  for (uint64_t order = 0;; ++order) {
    bool at_end = false;
    if ((error = log.AtEnd(&at_end)) != 0 || at_end) break;
    if ((error = log.ReadLineInto(line)) != 0) break;
    char kind = TransferKind(View(line));
    if (choice->Wants(kind) && IsTransfer(View(line)))
      choice->AddNewer(kind, std::string(View(line)), order);
  }
  int close_error = log.Close();
  return error != 0 ? error : close_error;
}

// The block the text's end is looked for through, one for the program: the watcher reads
// one log at a time.
uint8_t* Block() {
  alignas(host::kBlockAlignment) static uint8_t block[host::kReadBlockSize];
  return block;
}

// Looks at the bytes from `memory->text_end` to the file's end for a Ctrl-Z, one memchr a
// block, and notes where the text ends.
int FindTextEnd(host::FileHandle file, LogMemory* memory) {
  uint8_t* block = Block();
  while (!memory->ended) {
    size_t got = 0;
    int error = host::ReadBytesAt(file, memory->text_end, block, host::kReadBlockSize, &got);
    if (error != 0) return error;
    if (got == 0) break;
    if (const void* stop = std::memchr(block, kEndOfText, got); stop != nullptr) {
      memory->ended = true;
      got = static_cast<size_t>(static_cast<const uint8_t*>(stop) - block);
    }
    memory->text_end += got;
  }
  return 0;
}

// Walks back from `walk`'s end over the lines that start at `stop` or after, into
// `choice`, or until it has enough (then `*enough`); `*newest_line` is where the first line
// given starts.
int Walk(LineWalk& walk, uint64_t stop, TransferChoice* choice, uint64_t* newest_line,
         bool* enough) {
  uint64_t start = 0;
  std::string line;
  int error = 0;
  *enough = false;
  for (bool first = true; walk.Older(&start, &line, &error); first = false) {
    if (first) *newest_line = start;
    if (start < stop) break;  // an older line, walked before
    char kind = TransferKind(line);
    if (choice->Wants(kind) && IsTransfer(line)) choice->AddOlder(kind, line, start);
    if ((*enough = choice->Enough())) break;
  }
  return error;
}

// Reads the log open as `file` into `memory`: in full, or where `memory` holds, on from
// where it stopped; with `kept`, with the check that lets the next read go on.
int ReadFile(host::FileHandle file, const std::string& log_name, bool downloads, int count,
             uint64_t size, LogMemory* memory, bool kept) {
  host::FileIdentity identity;
  int error = host::IdentifyFile(file, &identity);
  bool same = error == 0 && memory->log_name == log_name && memory->downloads == downloads &&
              memory->count == count;
  bool holds = same && MemoryHolds(*memory, file, identity, size, &error);
  if (error != 0) return error;
  if (!holds) *memory = LogMemory();
  if ((error = FindTextEnd(file, memory)) != 0) return error;
  // From the new end back to where the old text's last line starts (it may have gone on),
  // or, where the new lines alone hold enough, no further than those need.
  auto fresh = std::make_unique<TransferChoice>(count, downloads);
  LineWalk walk(file, memory->text_end);
  uint64_t newest_line = 0;
  bool enough = false;
  if ((error = Walk(walk, memory->last_line, fresh.get(), &newest_line, &enough)) != 0)
    return error;
  if (holds && !enough) {
    memory->choice->ForgetFrom(memory->last_line);
    fresh->AppendOlder(*memory->choice);
  } else {
    memory->walked_to = walk.WalkedTo();
  }
  memory->choice = std::move(fresh);
  memory->last_line = newest_line;
  // Further back than any read went, where the newest ones need more of their kind.
  if (!memory->choice->Enough() && memory->walked_to > 0) {
    LineWalk back(file, memory->walked_to);
    if ((error = Walk(back, 0, memory->choice.get(), &newest_line, &enough)) != 0) return error;
    memory->walked_to = back.WalkedTo();
  }
  memory->log_name = log_name;
  memory->downloads = downloads;
  memory->count = count;
  memory->identity = identity;
  memory->size = std::max(size, memory->text_end);
  memory->checked_to = memory->text_end + (memory->ended ? 1 : 0);
  memory->last_read_full = !holds;
  // The check is for the next read: a read kept nowhere needs none.
  if (!kept) return 0;
  return CheckLog(file, memory->walked_to, memory->checked_to, &memory->checked_from,
                  &memory->check);
}

}  // namespace

int ReadNewestTransfers(const std::string& log_name, bool downloads, int count,
                        std::vector<LoggedTransfer>* newest, LogMemory* memory) {
  newest->clear();
  LogMemory own;
  if (memory == nullptr) memory = &own;
  auto log = std::make_unique<TextReaderWithBlock<kLineByLineBlock>>();
  int error = log->OpenRead(String255(log_name.c_str()));
  if (error == 0 && log->Seekable()) {
    error =
        ReadFile(log->Handle(), log_name, downloads, count, log->Size(), memory, memory != &own);
    if (int close_error = log->Close(); error == 0) error = close_error;
  } else if (error == 0) {
    // A pipe is read anew each time, and nothing of it kept.
    TransferChoice choice(count, downloads);
    error = ReadLineByLine(*log, &choice);
    memory->Forget();
    memory->last_read_full = true;
    if (error == 0) choice.Take(newest);
    return error;
  }
  if (error != 0) {
    memory->Forget();
    return error;
  }
  memory->choice->Take(newest);
  return 0;
}

bool KeptNewestTransfers(const LogMemory& memory, bool downloads, int count,
                         std::vector<LoggedTransfer>* newest) {
  newest->clear();
  if (memory.choice == nullptr || memory.downloads != downloads || memory.count != count)
    return false;
  memory.choice->Take(newest);
  return true;
}
