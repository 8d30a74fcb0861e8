// Reads arbitrary bytes as a DOS text file and checks the reader against a plain model of
// the line rules: a Ctrl-Z ends the text, a CR ends a line, an LF right after it belongs to
// the line end, and the end of the file ends the last line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/text_reader.h"

namespace {

std::vector<std::string> ModelLines(const uint8_t* data, size_t size) {
  const void* stop = std::memchr(data, 26, size);
  size_t end =
      stop != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(stop) - data) : size;
  std::vector<std::string> lines;
  for (size_t i = 0; i < end;) {
    const void* cr = std::memchr(data + i, 13, end - i);
    size_t line_end =
        cr != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - data) : end;
    lines.emplace_back(reinterpret_cast<const char*>(data + i), line_end - i);
    i = line_end + 1;
    if (i < end && data[i] == 10) ++i;
  }
  return lines;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

template <int N>
std::string Text(const BoundedString<N>& s) {
  return std::string(reinterpret_cast<const char*>(s.Bytes()), static_cast<size_t>(s.Length()));
}

const std::string& ScratchPath() {
  static const std::string path = [] {
    char name[] = "/tmp/kvz-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  FILE* out = std::fopen(ScratchPath().c_str(), "wb");
  if (out == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
  // A small block, so that short inputs cross its boundaries too.
  static TextReader* file = new TextReaderWithBlock<64>;
  Check(file->OpenRead(String255(ScratchPath().c_str())) == 0, "open");
  std::vector<std::string> model = ModelLines(data, size);
  if (mode % 3 == 0) {
    // Whole lines at two capacities, then nothing but empty lines past the end.
    for (size_t i = 0; i < model.size(); ++i) {
      bool at_end = true;
      Check(file->AtEnd(&at_end) == 0 && !at_end, "not at end before the last line");
      std::string expected = model[i];
      if (i % 2 == 0) {
        String255 line;
        Check(file->ReadLineInto(line) == 0, "read");
        Check(Text(line) == expected.substr(0, 255), "line at 255");
        Check(line.Truncated() == (expected.size() > 255), "cut flag at 255");
      } else {
        BoundedString<120> slot;
        Check(file->ReadLineInto(slot) == 0, "read");
        Check(Text(slot) == expected.substr(0, 120), "line at 120");
      }
    }
    bool at_end = false;
    Check(file->AtEnd(&at_end) == 0 && at_end, "at end after the last line");
    String255 line = "x";
    Check(file->ReadLineInto(line) == 0 && line.Length() == 0, "empty past the end");
  } else if (mode % 3 == 1) {
    // Integers and skipped lines until the end: only error 106 may come, and the end comes.
    for (size_t steps = 0;; ++steps) {
      Check(steps <= size + 2, "the text ends");
      bool at_end = false;
      Check(file->AtEnd(&at_end) == 0, "at end");
      if (at_end) break;
      int16_t value;
      int error = file->ReadInteger(&value);
      Check(error == 0 || error == 106, "integer error");
      if (error != 0) break;
      Check(file->SkipLine() == 0, "skip");
    }
  } else {
    // The last lines found from the end are the model's last lines.
    int count = 1 + mode / 3 % 100;
    Check(file->SeekToLastLines(count) == 0, "seek");
    size_t first = model.size() > static_cast<size_t>(count) ? model.size() - count : 0;
    for (size_t i = first; i < first + count; ++i) {
      BoundedString<120> slot;
      Check(file->ReadLineInto(slot) == 0, "read");
      Check(Text(slot) == (i < model.size() ? model[i].substr(0, 120) : ""), "last lines");
    }
  }
  Check(file->Close() == 0, "close");
  return 0;
}
