// SPDX-License-Identifier: GPL-2.0-or-later
// Benchmarks of the display layer: one full screen of text drawn (goal: under 1 ms), and the screen read back.
#include <benchmark/benchmark.h>

#include <string>

#include "display/draw.h"
#include "display/text.h"
#include "display/view.h"
#include "platform/encoding.h"
#include "platform/graphics.h"
#include "platform/screen_text.h"

namespace {

// 80 columns of mixed text: half-width letters, digits, katakana and full-width kanji.
std::string row_text(int row) {
  static const char* const pieces[] = {"融資先 １", " 123,456万 ", "元利均等", " ｷﾝﾘﾋｮｳ ", "ボ－ナス額", " ABCxyz "};
  std::string s;
  int columns = 0;
  for (int i = row;; ++i) {
    const std::string piece = pieces[i % 6];
    const int w = platform::display_columns(piece);
    if (columns + w > 80) break;
    s += piece;
    columns += w;
  }
  s += std::string(static_cast<std::size_t>(80 - columns), ' ');
  return s;
}

void BM_FullScreenOfText(benchmark::State& state) {
  std::string rows[25];
  for (int r = 0; r < 25; ++r) rows[r] = row_text(r);
  platform::gfx::reset();
  display::screen();
  for (auto _ : state) {
    display::cls(2);
    for (int16_t r = 0; r < 25; ++r) {
      display::locate(0, r);
      display::dsptext(rows[r]);
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel("per screen: clear + 25 dsptext of 80 columns");
}
BENCHMARK(BM_FullScreenOfText)->Unit(benchmark::kMicrosecond);

void BM_ReadScreenText(benchmark::State& state) {
  platform::gfx::reset();
  display::screen();
  for (int16_t r = 0; r < 25; ++r) {
    display::locate(0, r);
    display::dsptext(row_text(r));
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::screen_text());
  state.SetLabel("per shot: 25 x 80 cells recognised");
}
BENCHMARK(BM_ReadScreenText)->Unit(benchmark::kMicrosecond);

}  // namespace
