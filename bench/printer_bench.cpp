// SPDX-License-Identifier: GPL-2.0-or-later
// The printer: the hard copy stream of a full screen into memory, and rendering printer streams to PDF.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "printer/render.h"
#include "screens/hardcopy/hardcopy.h"

namespace {

// Takes every byte and keeps only their count.
class CountingSink final : public platform::PrinterSink {
 public:
  explicit CountingSink(std::size_t* count) : count_(count) {}
  bool open() override { return true; }
  std::uint8_t status() override { return platform::kPrinterReady; }
  bool write(const std::uint8_t*, std::size_t n) override {
    *count_ += n;
    return true;
  }
  bool close() override { return true; }

 private:
  std::size_t* count_;
};

// A busy screen: every pixel lit with some colour or not.
void fill_screen() {
  std::mt19937 rng(7);
  for (auto& p : platform::surface().pixels) p = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : 1 + rng() % 15);
}

std::vector<std::uint8_t> hard_copy_stream() {
  fill_screen();
  platform::printer_reset();
  platform::printer_use_memory();
  hardcopy::hcopy(30, 0, 0, 639, 479);
  platform::printer_end();
  return platform::printer_recorded();
}

// A 35-year yearly listing as the channel sends it: three empty lines, the
// header and headings, 35 rows and a form feed.
std::vector<std::uint8_t> listing_stream() {
  (void)platform::headless::start({});  // an empty script is always taken
  platform::printer_reset();
  platform::printer_use_memory();
  printer::pr_text("\r\n\r\n\r\n");
  printer::pr_text("　　　　借入先名:  公    庫   　返済方法: 元利均等   　返済期間: 35年\r\n");
  printer::pr_text("　　　　借入額　（月）  3,000万  　　年　利:   4.10%   5.50%\r\n");
  printer::pr_text("　　　　　　　　（ボ）  1,000万\r\n");
  printer::pr_text("　　　年数　　　年間　　　　年間元金　　　年間利息　　　年末元金　　　支払利息\r\n");
  printer::pr_text("　　　　　　　　支払額　　　償還額　　　　支払額　　　　の残高　　　　累計額\r\n");
  char row[128];
  for (int year = 1; year <= 35; ++year) {
    std::snprintf(row, sizeof row, "    %4d%10s%10s%10s%11s%11s\r\n", year, "1,866,180", "1,000,000", "866,180",
                  "28,000,000", "12,345,678");
    printer::pr_text(row);
  }
  printer::pr_text("\x0c");
  platform::printer_end();
  return platform::printer_recorded();
}

void BM_HardCopyStreamOfAFullScreen(benchmark::State& state) {
  fill_screen();
  std::size_t bytes = 0;
  platform::printer_reset();
  platform::set_printer_sink(std::make_unique<CountingSink>(&bytes));
  for (auto _ : state) {
    hardcopy::hcopy(30, 0, 0, 639, 479);
    platform::printer_end();
  }
  state.counters["bytes_per_copy"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  platform::printer_reset();
}
BENCHMARK(BM_HardCopyStreamOfAFullScreen)->Unit(benchmark::kMillisecond);

void BM_HardCopyToPdf(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = hard_copy_stream();
  std::size_t size = 0;
  for (auto _ : state) size = printer::render_pdf(stream)->size();
  state.counters["pdf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_HardCopyToPdf)->Unit(benchmark::kMillisecond);

void BM_YearlyListingToPdf(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = listing_stream();
  std::size_t size = 0;
  for (auto _ : state) size = printer::render_pdf(stream)->size();
  state.counters["pdf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_YearlyListingToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
