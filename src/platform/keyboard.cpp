// The key queue between the backends and the program, and typed text as key presses.
#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/encoding.h"

namespace platform {

namespace {

std::deque<KeyPress> queue;

}  // namespace

bool key_waiting() {
  backend().pump(queue.empty() ? kPollWaitMs : 0);
  return !queue.empty();
}

KeyPress read_key() {
  while (queue.empty()) backend().pump(kWaitForKey);
  const KeyPress key = queue.front();
  queue.pop_front();
  return key;
}

void push_key(const KeyPress& key) { queue.push_back(key); }

void clear_keys() { queue.clear(); }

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
