/*
 * Keeps the grid, cursor and scrolled-off rows that text and control codes act on, and that
 * renderers read back through RowCount and Row. Writing and moving share one cursor, held within
 * the screen, and a pending-wrap flag that postpones the line break after column 80 until another
 * character comes. Cursor rows count from the screen's top, so erasing never reaches the history.
 */
#include "display/screen.h"

#include <algorithm>

namespace {

constexpr int kTabWidth = 8;

}  // namespace

Screen::Screen() : rows_(kScreenRows) {}

void Screen::Put(char32_t character, bool marked) {
  if (wrap_pending_) {
    CarriageReturn();
    LineFeed();
  }
  // Fetched only after the wrap, since the line feed may change which row the cursor is on.
  ScreenRow& row = CursorRow();
  row.cells[column_] = {character, attribute_, marked};
  row.shown = true;
  if (column_ + 1 < kScreenColumns)
    ++column_;
  else
    wrap_pending_ = true;
}

void Screen::CarriageReturn() {
  column_ = 0;
  wrap_pending_ = false;
}

void Screen::LineFeed() {
  CursorRow().shown = true;
  wrap_pending_ = false;
  if (row_ + 1 < kScreenRows) {
    ++row_;
    return;
  }
  rows_.emplace_back();
  // Keeps top_ + kScreenRows equal to rows_.size(): at 1026 rows the oldest goes and top_ stays
  // 1000; below that top_ grows with the deque.
  if (rows_.size() > kHistoryRows + kScreenRows)
    rows_.pop_front();
  else
    ++top_;
}

void Screen::Backspace() {
  wrap_pending_ = false;
  column_ = std::max(column_ - 1, 0);
}

void Screen::Tab() {
  if (wrap_pending_) return;  // a tab never wraps
  // Column 3 goes to 8; column 75 would give 80 and is held at 79.
  column_ = std::min((column_ / kTabWidth + 1) * kTabWidth, kScreenColumns - 1);
}

void Screen::MoveBy(int rows, int columns) {
  // A count as large as a sequence may write still only reaches the screen's edge.
  rows = std::clamp(rows, -kScreenRows, kScreenRows);
  columns = std::clamp(columns, -kScreenColumns, kScreenColumns);
  MoveTo(row_ + rows, column_ + columns);
}

void Screen::MoveTo(int row, int column) {
  row_ = std::clamp(row, 0, kScreenRows - 1);
  column_ = std::clamp(column, 0, kScreenColumns - 1);
  wrap_pending_ = false;
}

void Screen::ToColumn(int column) { MoveTo(row_, column); }

// Blanks the columns from `from` up to but not including `to`; an empty range changes no cell.
void Screen::Erase(size_t row, int from, int to) {
  ScreenRow& erased = rows_[top_ + row];
  for (int column = from; column < to; ++column)
    erased.cells[column] = {U' ', static_cast<uint8_t>((attribute_ & 0xF0) | 0x07), false};
  // A blank in black shows nothing, and a row so erased whole no longer counts as written;
  // one in colour shows as a caller sees it.
  if ((attribute_ & 0xF0) != 0 && from < to) erased.shown = true;
  if ((attribute_ & 0xF0) == 0 && from == 0 && to == kScreenColumns) erased.shown = false;
}

void Screen::EraseInDisplay(int mode) {
  if (mode == 0) {
    EraseInLine(0);
    for (int row = row_ + 1; row < kScreenRows; ++row) Erase(row, 0, kScreenColumns);
  } else if (mode == 1) {
    for (int row = 0; row < row_; ++row) Erase(row, 0, kScreenColumns);
    EraseInLine(1);
  } else if (mode == 2) {
    for (int row = 0; row < kScreenRows; ++row) Erase(row, 0, kScreenColumns);
  }
}

void Screen::EraseInLine(int mode) {
  // Where the row is full and the wrap waits, the cursor stands past its last cell.
  if (mode == 0) Erase(row_, wrap_pending_ ? kScreenColumns : column_, kScreenColumns);
  if (mode == 1) Erase(row_, 0, column_ + 1);
  if (mode == 2) Erase(row_, 0, kScreenColumns);
}

void Screen::SaveCursor() {
  saved_row_ = row_;
  saved_column_ = column_;
}

// Going through MoveTo drops a pending wrap, so a place saved on a full row comes back on its last
// cell, which the next character overwrites.
void Screen::RestoreCursor() { MoveTo(saved_row_, saved_column_); }

// Only trailing rows are dropped; an unwritten row above a shown one still counts.
size_t Screen::RowCount() const {
  size_t count = rows_.size();
  while (count > 0 && !rows_[count - 1].shown) --count;
  return count;
}

int ShownLength(const ScreenRow& row) {
  int length = kScreenColumns;
  auto blank = [](const Cell& cell) {
    return cell.character == U' ' && (cell.attribute & 0xF0) == 0 && !cell.marked;
  };
  while (length > 0 && blank(row.cells[length - 1])) --length;
  return length;
}

int TextLength(const ScreenRow& row) {
  int length = kScreenColumns;
  while (length > 0 && row.cells[length - 1].character == U' ') --length;
  return length;
}
