// SPDX-License-Identifier: GPL-2.0-or-later
// The screen hard copy: bands of eight screen rows, each printed in two passes of four pins.
#include "screens/hardcopy/hardcopy.h"

#include <initializer_list>
#include <vector>

#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "ui/menu.h"

namespace hardcopy {

constinit CopyState copy_state;

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::int16_t kHomePosition = 30;  // half an inch from the left margin

// One band's bytes, sent with one write.
std::vector<std::uint8_t>& band_bytes() {
  static std::vector<std::uint8_t> b;
  return b;
}

void put(std::initializer_list<std::uint8_t> bytes) {
  auto& b = band_bytes();
  b.insert(b.end(), bytes);
}

void line_spacing() { put({ESC, 0x33, 12}); }

// Mend: ESC 2 puts the printer back at its 1/6-inch lines, so that text printed after
// the copy (a listing in the same stream) does not inherit the copy's 12-unit lines.
void default_line_spacing() { put({ESC, 0x32}); }

void horizontal_position() { put({ESC, 0x24, static_cast<std::uint8_t>(N1), static_cast<std::uint8_t>(N2)}); }

void bit_image(std::int16_t n) {
  put({ESC, 0x2A, 0x01, static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>(n / 256)});
}

void send() {
  auto& b = band_bytes();
  platform::printer_write(b.data(), b.size());
  b.clear();
}

// The four bits of v at `from`, from - 2, from - 4, from - 6 as bits 3 ... 0.
std::uint8_t pins(std::int16_t v, int from) {
  std::uint8_t out = 0;
  for (int k = 0; k < 4; ++k) out = static_cast<std::uint8_t>((out << 1) | ((v >> (from - 2 * k)) & 1));
  return out;
}

}  // namespace

std::int16_t get_Vbyte(std::int16_t x, std::int16_t y) {
  const platform::Surface& screen = platform::surface();
  int v = 0;
  for (int r = y; r < y + 8; ++r) {
    const bool on_screen = x >= 0 && x < platform::kScreenWidth && r >= 0 && r < platform::kScreenHeight;
    const int bit = r <= Y2 && on_screen && screen.at(x, r) != 0 ? 1 : 0;
    v = 2 * v + bit;
  }
  return static_cast<std::int16_t>(v);
}

std::int16_t get_char(std::int16_t* buffer, std::int16_t x1, std::int16_t x2, std::int16_t y) {
  int n = x2 - x1 + 1;
  if (n < 0) return 0;
  if (n > kMaxBandColumns) n = kMaxBandColumns;  // the buffer holds one screen width
  for (int i = 0; i < n; ++i) buffer[i] = get_Vbyte(static_cast<std::int16_t>(x1 + i), y);
  return static_cast<std::int16_t>(n);
}

void prt_lin(const std::int16_t* buffer, std::int16_t n) {
  auto& b = band_bytes();
  bit_image(n);
  for (int i = 0; i < n; ++i) b.push_back(pins(buffer[i], 6));  // rows y + 1, y + 3, y + 5, y + 7
  put({0x0D, ESC, 0x4A, 0x00});
  horizontal_position();
  bit_image(n);
  for (int i = 0; i < n; ++i) b.push_back(pins(buffer[i], 7));  // rows y, y + 2, y + 4, y + 6
  put({0x0D, 0x0D, 0x0A});
}

std::int16_t hcopy(std::int16_t position, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  printer::connect_port();
  band_bytes().clear();
  line_spacing();
  N1 = static_cast<std::int16_t>(position % 256);
  N2 = static_cast<std::int16_t>(position / 256);
  Y2 = y2;
  if (y2 < y1) {
    default_line_spacing();
    send();
    return 0;
  }
  const int bands = (y2 - y1 + 1 + 7) / 8;
  std::int16_t buffer[kMaxBandColumns];
  for (int k = 0; k < bands; ++k) {
    const auto y = static_cast<std::int16_t>(y1 + 8 * k);
    line_spacing();
    const std::int16_t n = get_char(buffer, x1, x2, y);
    horizontal_position();
    prt_lin(buffer, n);
    send();
    if (platform::printer_failed()) break;  // a dead printer ends the copy
  }
  default_line_spacing();
  put({0x0C});
  send();
  return 1;
}

void hard_copy() {
  ui::guidmsg2("ﾌﾟﾘﾝﾀ準備ok?", "入力(y/n)");
  const platform::KeyPress key = platform::read_key();
  if (key.ch != 'y' && key.ch != 'Y') return;
  // A printer that cannot be opened or is off line is refused before any byte is sent.
  if (!printer::pr_ready(printer::pr_status())) {
    ui::errmsg("ﾌﾟﾘﾝﾀnotready");
    platform::printer_end();
    return;
  }
  ui::guidmsg("ﾌﾟﾘﾝﾀ出力中");
  hcopy(kHomePosition, 0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1);
  printer::pr_end();
}

void reset() {
  copy_state = CopyState{};
  band_bytes().clear();
}

}  // namespace hardcopy
