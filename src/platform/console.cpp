// SPDX-License-Identifier: GPL-2.0-or-later
// The console: text drawn cell by cell at a text cursor, and the line editor of typed input.
#include "platform/console.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/screen_text.h"
#include "platform/surface.h"

namespace platform {

namespace {

// The cursor, 1-based; console_reset() assigns it afresh.
struct Cursor {
  int col = 1, row = 1;
};
Cursor text_cursor;
int& cur_col = text_cursor.col;
int& cur_row = text_cursor.row;

void fill_rect(int x0, int y0, int w, int h, std::uint8_t colour) {
  Surface& s = surface();
  for (int y = std::max(y0, 0); y < std::min(y0 + h, kScreenHeight); ++y)
    for (int x = std::max(x0, 0); x < std::min(x0 + w, kScreenWidth); ++x) s.set(x, y, colour);
}

// Draws c over its cleared cell(s) at grid cell (col, row), 0-based.
void put_char(int col, int row, char32_t c) {
  const int cols = char_columns(c);
  const int x0 = col * kCellWidth, y0 = row * kCellHeight;
  fill_rect(x0, y0, cols * kCellWidth, kCellHeight, 0);
  font::Glyph g = c < 0x20 || c == 0x7F ? font::Glyph{} : font::glyph(c);
  if (!g.bits && c >= 0x20 && c != 0x7F) g = font::glyph(cols == 1 ? U'?' : U'？');
  if (g.bits) {
    Surface& s = surface();
    for (int y = 0; y < font::kGlyphHeight; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.ink(x, y) && x0 + x < kScreenWidth) s.set(x0 + x, y0 + y, kConsoleColor);
  }
  ++surface().generation;
}

void clear_cells(int col, int row, int cols) {
  fill_rect(col * kCellWidth, row * kCellHeight, cols * kCellWidth, kCellHeight, 0);
  ++surface().generation;
}

// The editor's cursor: rows 16 and 17 of the cell, below the glyph rows.
void cursor_mark(int column, int row, bool on) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return;
  fill_rect((column - 1) * kCellWidth, (row - 1) * kCellHeight + 16, kCellWidth, 2, on ? kConsoleColor : 0);
  ++surface().generation;
}

// The character a key types, or 0 for a key that types none the line can hold.
char32_t typed_char(const KeyPress& k) {
  char32_t c = k.text;
  if (!c && k.ch >= 0x20 && k.ch < 0x7F) c = k.ch;
  if (!c && k.ch >= 0xA1 && k.ch <= 0xDF) c = 0xFF61 + (k.ch - 0xA1);
  if (c < 0x20 || c == 0x7F) return 0;
  if (c >= 0x80 && !font::glyph(c).bits) return 0;  // CP932 cannot hold it
  return c;
}

}  // namespace

void console_reset() { text_cursor = Cursor{}; }

void console_locate(int column, int row) {
  cur_col = column;
  cur_row = row;
}

int console_column() { return cur_col; }
int console_row() { return cur_row; }

void console_write(std::string_view utf8) {
  for (char32_t c : Utf8Chars(utf8)) {
    if (c == U'\r') {
      cur_col = 1;
      continue;
    }
    if (c == U'\n') {
      cur_col = 1;
      ++cur_row;
      continue;
    }
    const int cols = char_columns(c);
    if (cur_col + cols - 1 > kTextColumns) {
      cur_col = 1;
      ++cur_row;
    }
    if (cur_row >= 1 && cur_row <= kTextRows && cur_col >= 1) put_char(cur_col - 1, cur_row - 1, c);
    cur_col += cols;
  }
}

std::string console_read_line(int max_columns) {
  const int start = cur_col, row = cur_row;
  const bool on_screen = row >= 1 && row <= kTextRows && start >= 1;
  // The line never wraps or scrolls the screen: it is shown in the cells from
  // the start to the end of the row, and a longer line scrolls within them so
  // that its end and the cursor stay in view. It holds max_columns columns.
  const int visible = std::max(0, kTextColumns - start + 1);
  std::u32string line;
  int used = 0;
  int cursor = start;
  const auto redraw = [&] {
    if (!on_screen) return;
    clear_cells(start - 1, row - 1, visible);
    const int fit = used < visible ? visible : visible - 1;  // a cell for the cursor
    std::size_t from = line.size();
    int shown = 0;
    while (from > 0 && shown + char_columns(line[from - 1]) <= fit) shown += char_columns(line[--from]);
    int col = start - 1;
    for (std::size_t i = from; i < line.size(); ++i) {
      put_char(col, row - 1, line[i]);
      col += char_columns(line[i]);
    }
    cursor = start + shown;
  };
  cursor_mark(cursor, row, true);
  for (;;) {
    const KeyPress k = read_key();
    if (k.ch == 13) break;
    cursor_mark(cursor, row, false);
    if (k.ch == 8 || (k.ch == 0 && k.scan == kScanLeft)) {
      if (!line.empty()) {
        used -= char_columns(line.back());
        line.pop_back();
      }
    } else if (k.ch == 27) {
      line.clear();
      used = 0;
    } else if (const char32_t c = typed_char(k); c && used + char_columns(c) <= max_columns) {
      line.push_back(c);
      used += char_columns(c);
    }
    redraw();
    cursor_mark(cursor, row, true);
  }
  cursor_mark(cursor, row, false);
  cur_col = 1;
  cur_row = row + 1;
  return to_utf8(line);
}

}  // namespace platform
