// SPDX-License-Identifier: GPL-2.0-or-later
// Keyboard: one queue of key presses, filled by the backend, read by the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// A key press as the BIOS keyboard service reports it: character code and scan
// code. Keys that produce a character have ch != 0 (Enter 13, Backspace 8,
// Escape 27, Ctrl+E 5, Ctrl+X 24, ...); the cursor keys have ch == 0 and the
// scan codes below. A typed character outside ASCII (UTF-8 text, IME) arrives
// with ch == 0, scan == 0 and its code point in `text`; a half-width katakana
// (U+FF61-U+FF9F) also sets ch to its single CP932 byte 0xA1-0xDF.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  char32_t text = 0;  // the printable character typed, as Unicode; 0 for control and cursor keys

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanDown = 0x50;

// The control keys both backends deliver, as BIOS pairs.
inline constexpr KeyPress kKeyEnter{13, 0x1C, 0};
inline constexpr KeyPress kKeyEsc{27, 0x01, 0};
inline constexpr KeyPress kKeyBackspace{8, 0x0E, 0};
inline constexpr KeyPress kKeyTab{9, 0x0F, 0};
inline constexpr KeyPress kKeyUp{0, kScanUp, 0};
inline constexpr KeyPress kKeyDown{0, kScanDown, 0};
inline constexpr KeyPress kKeyLeft{0, kScanLeft, 0};
inline constexpr KeyPress kKeyRight{0, kScanRight, 0};

// How long key_waiting() lets the backend wait for an event when the queue is
// empty, so that a polling loop sleeps instead of spinning.
inline constexpr int kPollWaitMs = 500;

// A press of the mouse button at a pixel of the 640 x 480 screen.
struct Click {
  int x = 0;
  int y = 0;
  friend bool operator==(const Click&, const Click&) = default;
};

// What the queue holds, in the order it came: a key press, or a click.
struct InputEvent {
  KeyPress key;                // when click is empty
  std::optional<Click> click;  // a mouse click
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// True when a key is waiting. Lets the backend deliver pending events first
// (and, when none is waiting, wait briefly for one, so that polling loops do
// not spin the CPU). Does not take the key. Clicks ahead of the first key are
// dropped: only a reader of input_waiting()/read_input() sees them.
bool key_waiting();

// Takes the next key, waiting for one if none is queued (clicks are dropped).
KeyPress read_key();

// The next key without taking it and without waiting for one (the backend's pending events
// delivered first, clicks ahead of it dropped); nothing when none is queued. For a long
// computation that a key may stop while the screen keeps being presented.
std::optional<KeyPress> peek_key();

// The same for a reader that takes clicks too (a menu): true when a key or a
// click is waiting; the next of them, waiting for one.
bool input_waiting();
InputEvent read_input();

// Backends and tests put keys and clicks into the queue.
void push_key(const KeyPress& key);
void push_click(const Click& click);
// Empties the queue and forgets a pending close and the close handler; the
// keyboard module's reset.
void clear_keys();
// Number of keys and clicks in the queue, without asking the backend for more.
std::size_t keys_queued();

// A backend reports that the window was closed. Without a close handler the
// program ends at once (ProgramExit{0}). With one, the handler runs the next
// time the program asks for input (key_waiting, read_key, input_waiting,
// read_input), unless it is running already: it may ask its own questions
// and end the program, or return, and the program goes on waiting.
void window_closed();
void set_close_handler(void (*handler)());

// The key press that typing the character c produces: ASCII (and control
// codes) as its own code, half-width katakana with its CP932 byte, anything
// else with ch == 0; `text` is c for printable characters.
KeyPress key_for_char(char32_t c);

// One key press per character of the UTF-8 text; nothing when the text is not
// well-formed UTF-8.
std::optional<std::vector<KeyPress>> keys_for_text(std::string_view utf8);

}  // namespace platform
