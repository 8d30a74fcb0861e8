#include "display/render.h"
#include "display/screen_text.h"

// What a caller sees in a terminal, with ANSI and without.
namespace {

// ANSI colour numbers in PC order (PC 1 is blue, ANSI 1 is red).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(uint8_t attribute) {
  int foreground = attribute & 0x0F, background = attribute >> 4;
  int fg = (foreground & 8 ? 90 : 30) + kPcToAnsi[foreground & 7];
  int bg = (background & 8 ? 100 : 40) + kPcToAnsi[background & 7];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

}  // namespace

std::string RenderForTerminal(const std::vector<DisplayLine>& lines) {
  std::string out;
  uint8_t attribute = kStartAttribute;
  for (const DisplayLine& line : lines) {
    out += Sgr(attribute);
    int column = 0;
    for (const Piece& piece : line) {
      switch (piece.kind) {
        case Piece::Kind::kText:
          AppendText(out, piece.bytes, column, false, piece.utf8);
          break;
        case Piece::Kind::kAttribute:
          attribute = piece.attribute;
          out += Sgr(attribute);
          break;
        case Piece::Kind::kMacro:
          out += "\x1b[7m";
          AppendText(out, piece.bytes, column, false, piece.utf8);
          out += "\x1b[27m";
          break;
        case Piece::Kind::kCursor:
          out += piece.bytes;
          break;
      }
    }
    // The terminal's own colours at each line end, so that no colour runs to the edge.
    out += "\x1b[0m\n";
  }
  return out;
}

std::string RenderPlain(const std::vector<DisplayLine>& lines) {
  std::string out;
  for (const DisplayLine& line : lines) {
    int column = 0;
    for (const Piece& piece : line) {
      if (piece.kind == Piece::Kind::kText || piece.kind == Piece::Kind::kMacro) {
        AppendText(out, piece.bytes, column, false, piece.utf8);
      }
    }
    out += '\n';
  }
  return out;
}
