// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the kanji text channel: the bytes the printer receives, the pauses, readiness and failures.
#include "printer/channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "screens/hardcopy/hardcopy.h"
#include "support/harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (std::uint8_t c : b) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  return s;
}

class Channel : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    platform::printer_reset();
    hardcopy::reset();
  }
  void TearDown() override {
    platform::printer_reset();
    support::reset_platform();
  }
  // The 50 ms pauses asked of the clock.
  static int pauses_of_50ms() {
    int n = 0;
    for (const auto& d : support::delays()) n += d.ms == 50 ? 1 : 0;
    return n;
  }
};

TEST_F(Channel, TextIsSentWithEachKanjiFramedAndFollowedByAPause) {
  struct Case {
    const char* name;
    std::string text;  // UTF-8, or CP932 bytes when raw
    bool raw;
    Bytes sent;
    int pauses;
  };
  const Case cases[] = {
      {"年", "年", false, {0x1B, 0x4B, 0x47, 0x2F, 0x1B, 0x48}, 1},
      {"ideographic space", "　", false, {0x1B, 0x4B, 0x21, 0x21, 0x1B, 0x48}, 1},
      {"漢 (trail >= 0x9F)", "漢", false, {0x1B, 0x4B, 0x34, 0x41, 0x1B, 0x48}, 1},
      {"÷ (trail 0x80-0x9E)", "÷", false, {0x1B, 0x4B, 0x21, 0x60, 0x1B, 0x48}, 1},
      {"漾 (lead 0xE0)", "漾", false, {0x1B, 0x4B, 0x5F, 0x21, 0x1B, 0x48}, 1},
      {"CR LF", "\r\n", false, {0x0D, 0x0A}, 0},
      {"form feed", "\x0c", false, {0x0C}, 0},
      {"half-width katakana unframed", "ﾌﾟﾘﾝﾀ", false, {0xCC, 0xDF, 0xD8, 0xDD, 0xC0}, 0},
      {"each kanji its own frame",
       "A年年",
       false,
       {0x41, 0x1B, 0x4B, 0x47, 0x2F, 0x1B, 0x48, 0x1B, 0x4B, 0x47, 0x2F, 0x1B, 0x48},
       2},
      {"invalid lead byte 0xF0", "\xF0\x40", true, {0x1B, 0x4B, 0x00, 0x00, 0x1B, 0x48}, 1},
      {"invalid trail byte 0x7F", "\x94\x7F", true, {0x1B, 0x4B, 0x00, 0x00, 0x1B, 0x48}, 1},
      {"empty string", "", false, {}, 0},
      {"lone lead byte at the end", "AB\x94", true, {0x41, 0x42}, 0},
  };
  for (const Case& c : cases) {
    platform::printer_reset();
    platform::printer_use_memory();
    support::run_headless([&] { c.raw ? printer::pr_text_cp932(c.text) : printer::pr_text(c.text); }, "");
    EXPECT_EQ(hex(platform::printer_recorded()), hex(c.sent)) << "case=" << c.name;
    EXPECT_EQ(pauses_of_50ms(), c.pauses) << "case=" << c.name;
    EXPECT_TRUE(printer::pr_end()) << "case=" << c.name;
  }
}

TEST_F(Channel, PausesOf50msFollowEachKanjiOnTheClock) {
  platform::printer_use_memory();
  support::run_headless([] { printer::pr_text("年間A利息"); }, "");
  std::vector<int> at;
  for (const auto& d : support::delays()) {
    EXPECT_EQ(d.ms, 50);
    at.push_back(static_cast<int>(d.at_ms));
  }
  EXPECT_EQ(at, (std::vector<int>{0, 50, 100, 150}));
}

TEST_F(Channel, OnlyAPrinterDeviceGetsThePauseAfterEachKanji) {
  support::TempDir dir;
  const std::string fifo = (dir / "reader.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a program reading the FIFO
  ASSERT_GE(reader, 0);
  struct Case {
    const char* name;
    std::string setting;  // LOAN_PRINTER; empty: the memory sink standing for a printer
    int pauses;
  };
  const Case cases[] = {
      {"printer device (a character device)", "/dev/null", 4},
      {"memory sink standing for a printer", "", 4},
      {"PDF document", "pdf:" + (dir / "LOAN-%n.pdf").string(), 0},
      {"file", (dir / "stream.prn").string(), 0},
      {"spooling command", "|cat >/dev/null", 0},
      {"FIFO read by a program", fifo, 0},
  };
  for (const Case& c : cases) {
    platform::printer_reset();
    if (c.setting.empty()) {
      platform::printer_use_memory();
    } else {
      platform::set_printer_sink(platform::make_printer_sink(c.setting));
    }
    bool sent = false;
    support::run_headless([&] { sent = printer::pr_text("年間A利息\r\n"); }, "");
    EXPECT_TRUE(sent) << "case=" << c.name;
    EXPECT_TRUE(printer::pr_end()) << "case=" << c.name;
    EXPECT_EQ(pauses_of_50ms(), c.pauses) << "case=" << c.name;
  }
  ::close(reader);
  EXPECT_TRUE(std::filesystem::exists(dir / "LOAN-1.pdf"));
  EXPECT_EQ(support::read_bytes(dir / "stream.prn").size(), 4u * 6 + 3) << "four kanji frames, A, CR, LF";
}

TEST_F(Channel, StatusReportsReadinessOfTheSink) {
  struct Case {
    const char* name;
    platform::MemoryPrinter printer;
    bool ready;
    int bits_set, bits_clear;  // of the status read
  };
  const Case cases[] = {
      {"on line, idle", {true, 0x90, static_cast<std::size_t>(-1)}, true, 0x90, 0},
      {"off line", {true, 0x80, static_cast<std::size_t>(-1)}, false, 0x80, 0x10},
      {"busy", {true, 0x10, static_cast<std::size_t>(-1)}, false, 0x10, 0x80},
      {"cannot be opened", {false, 0x90, static_cast<std::size_t>(-1)}, false, 0, 0x90},
  };
  for (const Case& c : cases) {
    platform::printer_reset();
    platform::printer_use_memory(c.printer);
    const std::int16_t status = printer::pr_status();
    EXPECT_EQ(printer::pr_ready(status), c.ready) << "case=" << c.name << " status=" << status;
    EXPECT_EQ(status & c.bits_set, c.bits_set) << "case=" << c.name;
    EXPECT_EQ(status & c.bits_clear, 0) << "case=" << c.name;
    EXPECT_TRUE(platform::printer_recorded().empty()) << "case=" << c.name;
    platform::printer_end();
  }
}

TEST_F(Channel, SwapExchangesTheTwoBytes) {
  EXPECT_EQ(printer::swap(0x4E94), static_cast<std::int16_t>(0x944E));
  EXPECT_EQ(printer::swap(static_cast<std::int16_t>(0x944E)), 0x4E94);
  EXPECT_EQ(printer::swap(0x0012), 0x1200);
}

TEST_F(Channel, OutsReturnsTheStatusAfterTheLastByte) {
  platform::printer_use_memory({true, 0x90, 3});
  const std::uint8_t three[] = {1, 2, 3};
  EXPECT_EQ(printer::pr_outs(three, 3), 0x90);
  const std::uint8_t one[] = {4};
  EXPECT_FALSE(printer::pr_ready(printer::pr_outs(one, 1)));  // the printer took no more
  EXPECT_EQ(hex(platform::printer_recorded()), hex({1, 2, 3}));
}

TEST_F(Channel, APrinterThatStopsTakingBytesEndsTheTextAndIsReported) {
  // Takes the first frame and two bytes of the second.
  platform::printer_use_memory({true, 0x90, 8});
  bool sent = true, ended = true;
  support::run_headless(
      [&] {
        sent = printer::pr_text("年年年");
        sent = printer::pr_text("年") && sent;
        ended = printer::pr_end();
      },
      "");
  EXPECT_FALSE(sent);
  EXPECT_FALSE(ended);
  EXPECT_EQ(platform::printer_recorded().size(), 8u);
  EXPECT_EQ(pauses_of_50ms(), 1) << "no pause after the printer stopped";
  EXPECT_EQ(support::screen_cells(67, 24, 13, 1), "ﾌﾟﾘﾝﾀerror   ");
  EXPECT_EQ(support::cell_colour(67, 24), 4);
}

TEST_F(Channel, TextWithNoSinkIsNotPassedOffAsSent) {
  platform::printer_use_memory({false, 0x90, static_cast<std::size_t>(-1)});
  bool sent = true, ended = true;
  support::run_headless(
      [&] {
        sent = printer::pr_text("ABC");
        ended = printer::pr_end();
      },
      "");
  EXPECT_FALSE(sent);
  EXPECT_FALSE(ended);
  EXPECT_TRUE(platform::printer_recorded().empty());
}

TEST_F(Channel, AFullDeviceFailsAtOnceInsteadOfBlocking) {
  platform::set_printer_sink(platform::make_printer_sink("/dev/full"));
  EXPECT_TRUE(printer::pr_ready(printer::pr_status()));
  bool sent = true;
  support::run_headless([&] { sent = printer::pr_text("年A"); }, "");
  EXPECT_FALSE(sent);
  EXPECT_EQ(pauses_of_50ms(), 0);
  EXPECT_FALSE(platform::printer_end());
}

}  // namespace
