// SPDX-License-Identifier: GPL-2.0-or-later
// The console on the graphics screen: a text cursor on the 80 x 25 grid, text output and a line editor.
//
// Console position (column, row), 1-based, is cell (column - 1, row - 1) of
// the text grid (screen_text.h): pixels x 8 * (column - 1), y 19 * (row - 1).
// The console draws straight onto the screen, whatever the graphics viewport.
#pragma once
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kConsoleColor = 15;

// Cursor at (1, 1); the console's reset.
void console_reset();

void console_locate(int column, int row);
int console_column();
int console_row();

// Writes UTF-8 text at the cursor, each character in colour 15 over its
// cleared cell (8 or 16 pixels wide, the full 19-pixel row high), and
// advances the cursor by the character's columns. "\r" returns to column 1,
// "\n" goes to column 1 of the next row. A character that does not fit on the
// row goes on at column 1 of the next row; nothing is drawn below row 25
// (the screen never scrolls).
void console_write(std::string_view utf8);

// Reads a line typed at the cursor with a small editor, keys from read_key():
// characters CP932 can encode are echoed and stored, Backspace (or the
// left cursor key) removes the last character, Esc removes the whole line,
// Enter ends it (and is not stored); other keys are ignored. A two-pixel
// underline in the cell after the text shows where the next character goes.
// The line holds at most max_columns display columns; characters beyond are
// refused. It is shown between the cursor and the end of its row: a longer
// line scrolls there, showing its end. Returns the line (UTF-8); what is
// shown stays on the screen and the cursor
// moves to column 1 of the next row.
std::string console_read_line(int max_columns);

}  // namespace platform
