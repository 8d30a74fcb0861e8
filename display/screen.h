#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

// A caller's screen: 80 columns by 25 rows of cells, a cursor, and the rows that scrolled off
// the top. It acts as a PC's ANSI terminal does: every move stays on the screen, text wraps
// at the 80th column (the wrap waits for the next character, so an 80-character line and the
// CR LF after it take one row), and a line feed on the last row scrolls.

/// One character cell: a Unicode character and its PC attribute (background in the high
/// nibble, foreground in the low one); `marked` where a board's macro stands as written.
struct Cell {
  char32_t character = U' ';
  uint8_t attribute = 0x07;
  bool marked = false;
};

/// The screen's width and height, in cells.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
/// The most rows kept after they scrolled off the top; older ones are dropped.
constexpr size_t kHistoryRows = 1000;
/// The attribute a screen starts in: light grey on black.
constexpr uint8_t kStartAttribute = 0x07;

/// A row of cells; `shown` once something was written on it or a line feed left it.
struct ScreenRow {
  std::array<Cell, kScreenColumns> cells;
  bool shown = false;
};

/// The screen and its cursor.
class Screen {
 public:
  Screen();

  /// Writes `character` at the cursor in the current attribute and moves on, wrapping first
  /// where the last character filled the row.
  void Put(char32_t character, bool marked = false);
  /// Carriage return, line feed, backspace and tab (to the next multiple of 8).
  void CarriageReturn();
  void LineFeed();
  void Backspace();
  void Tab();
  /// Moves the cursor by rows and columns, or to a row and a column (from 0), on the screen.
  void MoveBy(int rows, int columns);
  void MoveTo(int row, int column);
  /// To a column of the cursor's row (from 0).
  void ToColumn(int column);
  /// Erases in the display (0 to its end, 1 to the cursor, 2 all) or in the cursor's row (0
  /// to its end, 1 to the cursor, 2 all), in the current background.
  void EraseInDisplay(int mode);
  void EraseInLine(int mode);
  /// Saves the cursor's place, and brings it back.
  void SaveCursor();
  void RestoreCursor();

  /// The attribute the next character takes.
  uint8_t attribute() const { return attribute_; }
  void set_attribute(uint8_t attribute) { attribute_ = attribute; }

  /// The rows to draw: those kept from above and the screen's, up to the last one shown.
  size_t RowCount() const;
  const ScreenRow& Row(size_t index) const { return rows_[index]; }

 private:
  ScreenRow& CursorRow() { return rows_[top_ + row_]; }
  void Erase(size_t row, int from, int to);

  std::deque<ScreenRow> rows_;  // the history, then the 25 rows of the screen
  size_t top_ = 0;              // the index of the screen's first row
  int row_ = 0, column_ = 0;
  bool wrap_pending_ = false;  // the last character filled the row
  int saved_row_ = 0, saved_column_ = 0;
  uint8_t attribute_ = kStartAttribute;
};

/// The cells of `row` up to the last one that shows something: a character other than a
/// blank, a background other than black, or a macro's mark.
int ShownLength(const ScreenRow& row);
/// The cells of `row` up to its last character other than a blank.
int TextLength(const ScreenRow& row);
