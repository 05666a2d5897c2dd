// Keyboard: one queue of key presses, filled by the backend, read by the program.
#pragma once
#include <cstdint>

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
  char32_t text = 0;  // the character typed, as Unicode; 0 for keys without one
};

inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanDown = 0x50;

// True when a key is waiting. Lets the backend deliver pending events first
// (and, when none is waiting, wait briefly for one, so that polling loops do
// not spin the CPU).
bool key_waiting();

// Takes the next key, waiting for one if none is queued.
KeyPress read_key();

// Backends and tests put keys into the queue.
void push_key(const KeyPress& key);
void clear_keys();

}  // namespace platform
