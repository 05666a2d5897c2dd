// SPDX-License-Identifier: GPL-2.0-or-later
// The key queue between the backends and the program, and typed text as key presses.
#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/encoding.h"
#include "platform/exit.h"

namespace platform {

namespace {

std::deque<InputEvent> queue;

void (*close_handler)() = nullptr;
bool close_pending = false;
bool in_close_handler = false;

// A close reported since the last wait runs its handler now, once.
void answer_close() {
  if (!close_pending || close_handler == nullptr || in_close_handler) return;
  close_pending = false;
  in_close_handler = true;
  struct Leave {
    ~Leave() { in_close_handler = false; }
  } leave;
  close_handler();
}

void pump(int wait_ms) {
  backend().pump(wait_ms);
  answer_close();
}

void drop_clicks() {
  while (!queue.empty() && queue.front().click) queue.pop_front();
}

}  // namespace

bool key_waiting() {
  drop_clicks();
  pump(queue.empty() ? kPollWaitMs : 0);
  drop_clicks();
  return !queue.empty();
}

KeyPress read_key() {
  for (drop_clicks(); queue.empty(); drop_clicks()) pump(kWaitForKey);
  const KeyPress key = queue.front().key;
  queue.pop_front();
  return key;
}

std::optional<KeyPress> peek_key() {
  drop_clicks();
  pump(0);
  drop_clicks();
  if (queue.empty()) return std::nullopt;
  return queue.front().key;
}

bool input_waiting() {
  pump(queue.empty() ? kPollWaitMs : 0);
  return !queue.empty();
}

InputEvent read_input() {
  while (queue.empty()) pump(kWaitForKey);
  const InputEvent input = queue.front();
  queue.pop_front();
  return input;
}

void push_key(const KeyPress& key) { queue.push_back(InputEvent{key, std::nullopt}); }

void push_click(const Click& click) { queue.push_back(InputEvent{KeyPress{}, click}); }

void clear_keys() {
  queue.clear();
  close_handler = nullptr;
  close_pending = false;
  in_close_handler = false;
}

void window_closed() {
  if (close_handler == nullptr) throw ProgramExit{0};
  if (!in_close_handler) close_pending = true;
}

void set_close_handler(void (*handler)()) { close_handler = handler; }

std::size_t keys_queued() { return queue.size(); }

KeyPress key_for_char(char32_t c) {
  KeyPress key;
  if (c < 0x80) {
    key.ch = static_cast<std::uint8_t>(c);
    if (c >= 0x20 && c != 0x7F) key.text = c;
  } else {
    key.text = c;
    if (c >= 0xFF61 && c <= 0xFF9F) key.ch = static_cast<std::uint8_t>(0xA1 + (c - 0xFF61));
  }
  return key;
}

std::optional<std::vector<KeyPress>> keys_for_text(std::string_view utf8) {
  std::vector<KeyPress> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const DecodedChar c = decode_utf8(utf8, i);
    if (c.malformed) return std::nullopt;
    keys.push_back(key_for_char(c.cp));
    i += c.length;
  }
  return keys;
}

}  // namespace platform
