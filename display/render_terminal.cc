#include "display/board_text.h"
#include "display/render.h"

// What a caller sees in a terminal, with ANSI and without.
namespace {

// ANSI colour numbers in PC order (PC 1 is blue, ANSI 1 is red).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(uint8_t attribute, bool marked) {
  int foreground = attribute & 0x0F, background = attribute >> 4;
  int fg = (foreground & 8 ? 90 : 30) + kPcToAnsi[foreground & 7];
  int bg = (background & 8 ? 100 : 40) + kPcToAnsi[background & 7];
  return "\x1b[0;" + std::string(marked ? "7;" : "") + std::to_string(fg) + ";" +
         std::to_string(bg) + "m";
}

}  // namespace

std::string RenderForTerminal(const Screen& screen) {
  std::string out;
  for (size_t n = 0; n < screen.RowCount(); ++n) {
    const ScreenRow& row = screen.Row(n);
    int length = ShownLength(row);
    for (int column = 0; column < length; ++column) {
      const Cell& cell = row.cells[column];
      if (column == 0 || cell.attribute != row.cells[column - 1].attribute ||
          cell.marked != row.cells[column - 1].marked)
        out += Sgr(cell.attribute, cell.marked);
      AppendCodePoint(out, cell.character);
    }
    // The terminal's own colours at each row's end, so that no colour runs to the edge.
    out += length > 0 ? "\x1b[0m\n" : "\n";
  }
  return out;
}

std::string RenderPlain(const Screen& screen) {
  std::string out;
  for (size_t n = 0; n < screen.RowCount(); ++n) {
    const ScreenRow& row = screen.Row(n);
    int length = TextLength(row);
    for (int column = 0; column < length; ++column)
      AppendCodePoint(out, row.cells[column].character);
    out += '\n';
  }
  return out;
}
