// Reads arbitrary bytes as a display file, as the viewer does with any file a sysop names,
// and checks what the reader promises: lines end at CR and the text at a Ctrl-Z, so no piece
// holds either; no piece brings bytes that the file did not hold; a macro keeps its @ signs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display_file.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "display file reader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<DisplayLine> lines = ParseDisplayFile(bytes);
  size_t carriage_returns = 0;
  for (char c : bytes) carriage_returns += c == '\r';
  Check(lines.size() <= carriage_returns + 1, "more lines than line ends");
  size_t shown = 0;
  for (const DisplayLine& line : lines) {
    for (const Piece& piece : line) {
      shown += piece.bytes.size();
      Check(piece.bytes.find('\r') == std::string::npos, "a CR inside a line");
      Check(piece.bytes.find('\x1a') == std::string::npos, "a Ctrl-Z inside the text");
      if (piece.kind == Piece::Kind::kMacro) {
        Check(piece.bytes.size() >= 2 && piece.bytes.front() == '@' && piece.bytes.back() == '@',
              "a macro without its @ signs");
      }
    }
  }
  Check(shown <= size, "more bytes than the file holds");
  return 0;
}
