// The key queue between the backends and the program, and typed text as key presses.
#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"

namespace platform {

namespace {

std::deque<KeyPress> queue;

// Decodes one UTF-8 sequence at text[i]; advances i. Rejects overlong forms,
// surrogates and code points beyond U+10FFFF.
std::optional<char32_t> decode_one(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - i <= static_cast<std::size_t>(extra)) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3Fu);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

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
    const auto c = decode_one(utf8, i);
    if (!c) return std::nullopt;
    keys.push_back(key_for_char(*c));
  }
  return keys;
}

}  // namespace platform
