// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the screen hard copy: the bit-image byte stream of known screens, the question and refusals.
#include "screens/hardcopy/hardcopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "support/harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The parts of one band as the printer's command set lays them out.
constexpr std::size_t kColumns = 640;
const Bytes kBandHead = {0x1B, 0x33, 0x0C, 0x1B, 0x24, 0x1E, 0x00};
const Bytes kPassHead = {0x1B, 0x2A, 0x01, 0x80, 0x02};
const Bytes kBetweenPasses = {0x0D, 0x1B, 0x4A, 0x00, 0x1B, 0x24, 0x1E, 0x00};
const Bytes kBandTail = {0x0D, 0x0D, 0x0A};
constexpr std::size_t kFirstPass = 7 + 5;                           // offset in a band
constexpr std::size_t kSecondPass = kFirstPass + kColumns + 8 + 5;  // offset in a band
constexpr std::size_t kBandSize = kSecondPass + kColumns + 3;
// The copy ends with ESC 2 (back to 1/6-inch lines) and the form feed.
const Bytes kCopyTail = {0x1B, 0x32, 0x0C};
constexpr std::size_t kCopySize = 3 + 60 * kBandSize + 3;

std::string hex(const Bytes& b, std::size_t from, std::size_t n) {
  std::string s;
  char buf[4];
  for (std::size_t i = from; i < from + n && i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", b[i]);
    s += buf;
  }
  return s;
}
std::string hex(const Bytes& b) { return hex(b, 0, b.size()); }

class HardCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    platform::printer_reset();
    hardcopy::reset();
    platform::printer_use_memory();
  }
  void TearDown() override {
    platform::printer_reset();
    support::reset_platform();
  }
  static Bytes copy_screen() {
    EXPECT_EQ(hardcopy::hcopy(30, 0, 0, 639, 479), 1);
    EXPECT_TRUE(platform::printer_end());
    return platform::printer_recorded();
  }
  static std::size_t band(int k) { return 3 + static_cast<std::size_t>(k) * kBandSize; }
};

TEST_F(HardCopy, BlankScreenGives60BandsOfZeroBytesAndAFormFeed) {
  const Bytes out = copy_screen();
  ASSERT_EQ(out.size(), kCopySize);
  EXPECT_EQ(hex(out, 0, 3), "1B 33 0C ");
  for (int k = 0; k < 60; ++k) {
    const std::size_t b = band(k);
    EXPECT_EQ(hex(out, b, 7), hex(kBandHead)) << "band " << k;
    EXPECT_EQ(hex(out, b + 7, 5), hex(kPassHead)) << "band " << k;
    EXPECT_EQ(hex(out, b + kFirstPass + kColumns, 8), hex(kBetweenPasses)) << "band " << k;
    EXPECT_EQ(hex(out, b + kSecondPass - 5, 5), hex(kPassHead)) << "band " << k;
    EXPECT_EQ(hex(out, b + kSecondPass + kColumns, 3), hex(kBandTail)) << "band " << k;
    for (std::size_t c = 0; c < kColumns; ++c) {
      ASSERT_EQ(out[b + kFirstPass + c], 0) << "band " << k << " column " << c;
      ASSERT_EQ(out[b + kSecondPass + c], 0) << "band " << k << " column " << c;
    }
  }
  EXPECT_EQ(hex(out, out.size() - 3, 3), hex(kCopyTail)) << "the line spacing is put back before the form feed";
}

TEST_F(HardCopy, LitPixelsLandOnTheirPinsAndPasses) {
  struct Case {
    int x, y;
    std::uint8_t colour;
    int band;
    std::size_t column;
    std::uint8_t first, second;  // the column's byte in each pass
  };
  const Case cases[] = {
      {0, 0, 15, 0, 0, 0x00, 0x08},  // row y: second pass, top of the four pins
      {0, 7, 15, 0, 0, 0x01, 0x00},  // row y + 7: first pass, bottom pin
      {0, 1, 4, 0, 0, 0x08, 0x00},   // row y + 1, colour 4 (error text)
      {5, 10, 1, 1, 5, 0x00, 0x04},  // row 10 = band 1, row y + 2
      {639, 479, 2, 59, 639, 0x01, 0x00},
  };
  for (const Case& c : cases) {
    platform::printer_reset();
    platform::printer_use_memory();
    platform::surface().pixels.fill(0);
    platform::surface().set(c.x, c.y, c.colour);
    const Bytes out = copy_screen();
    ASSERT_EQ(out.size(), kCopySize);
    const std::size_t b = band(c.band);
    EXPECT_EQ(out[b + kFirstPass + c.column], c.first) << "pixel " << c.x << "," << c.y;
    EXPECT_EQ(out[b + kSecondPass + c.column], c.second) << "pixel " << c.x << "," << c.y;
    int lit = 0;
    for (int k = 0; k < 60; ++k) {
      for (std::size_t col = 0; col < kColumns; ++col) {
        lit += out[band(k) + kFirstPass + col] != 0;
        lit += out[band(k) + kSecondPass + col] != 0;
      }
    }
    EXPECT_EQ(lit, 1) << "pixel " << c.x << "," << c.y << ": one byte carries it";
  }
}

TEST_F(HardCopy, ColumnValuesReadEightRowsAndStopBelowTheArea) {
  platform::Surface& s = platform::surface();
  s.set(3, 16, 7);
  s.set(3, 18, 15);
  s.set(3, 23, 9);
  hardcopy::Y2 = 479;
  EXPECT_EQ(hardcopy::get_Vbyte(3, 16), 0xA1);
  EXPECT_EQ(hardcopy::get_Vbyte(4, 16), 0);
  hardcopy::Y2 = 20;  // rows 21-23 lie below the area
  EXPECT_EQ(hardcopy::get_Vbyte(3, 16), 0xA0);
  std::int16_t buffer[hardcopy::kMaxBandColumns];
  EXPECT_EQ(hardcopy::get_char(buffer, 2, 4, 16), 3);
  EXPECT_EQ(buffer[1], 0xA0);
  EXPECT_EQ(hardcopy::get_char(buffer, 5, 3, 16), 0);
}

TEST_F(HardCopy, AnAreaWithNoRowsPrintsOnlyTheLineSpacingAndPutsItBack) {
  EXPECT_EQ(hardcopy::hcopy(30, 0, 10, 639, 9), 0);
  platform::printer_end();
  EXPECT_EQ(hex(platform::printer_recorded()), "1B 33 0C 1B 32 ");
}

TEST_F(HardCopy, AnswerOtherThanYesPrintsNothing) {
  for (const char* key : {"n", "N", "{Enter}", "{Esc}", "x"}) {
    platform::printer_reset();
    platform::printer_use_memory();
    support::run_headless(hardcopy::hard_copy, key);
    EXPECT_TRUE(platform::printer_recorded().empty()) << "key=" << key;
    EXPECT_EQ(support::screen_cells(67, 23, 12, 1), "ﾌﾟﾘﾝﾀ準備ok?") << "key=" << key;
    EXPECT_EQ(support::screen_cells(67, 24, 9, 1), "入力(y/n)") << "key=" << key;
  }
}

TEST_F(HardCopy, YesCopiesTheScreenWithTheOutputMessageOnIt) {
  for (const char* key : {"y", "Y"}) {
    platform::printer_reset();
    platform::printer_use_memory();
    platform::surface().pixels.fill(0);
    support::run_headless(hardcopy::hard_copy, key);
    const Bytes out = platform::printer_recorded();
    ASSERT_EQ(out.size(), kCopySize) << "key=" << key;
    EXPECT_EQ(platform::printer_jobs_recorded(), 1);
    EXPECT_EQ(support::screen_cells(67, 24, 11, 1), "ﾌﾟﾘﾝﾀ出力中") << "key=" << key;
    // The message stands in rows 456-474 of the menu column: bands 57-59.
    int lit_in_message_bands = 0, lit_elsewhere = 0;
    for (int k = 0; k < 60; ++k) {
      for (std::size_t col = 0; col < kColumns; ++col) {
        const int lit = (out[band(k) + kFirstPass + col] != 0) + (out[band(k) + kSecondPass + col] != 0);
        (k >= 57 && col >= 536 ? lit_in_message_bands : lit_elsewhere) += lit;
      }
    }
    EXPECT_GT(lit_in_message_bands, 0) << "key=" << key;
    EXPECT_EQ(lit_elsewhere, 0) << "key=" << key;
  }
}

TEST_F(HardCopy, APrinterThatIsNotReadyIsRefusedBeforeAnyByte) {
  for (const bool can_open : {false, true}) {
    platform::printer_reset();
    platform::printer_use_memory(
        {can_open, can_open ? std::uint8_t{0x80} : std::uint8_t{0x90}, static_cast<std::size_t>(-1)});
    support::run_headless(hardcopy::hard_copy, "y");
    EXPECT_TRUE(platform::printer_recorded().empty()) << "can_open=" << can_open;
    EXPECT_EQ(support::screen_cells(67, 24, 13, 1), "ﾌﾟﾘﾝﾀnotready") << "can_open=" << can_open;
    EXPECT_EQ(support::cell_colour(67, 24), 4);
    EXPECT_FALSE(platform::printer_job_open());
  }
}

TEST_F(HardCopy, APrinterThatStopsPartWayIsReportedAndTheCopyEnds) {
  platform::printer_reset();
  platform::printer_use_memory({true, 0x90, 3 * kBandSize});
  support::run_headless(hardcopy::hard_copy, "y");
  EXPECT_EQ(platform::printer_recorded().size(), 3 * kBandSize);
  EXPECT_EQ(support::screen_cells(67, 24, 10, 1), "ﾌﾟﾘﾝﾀerror");
  EXPECT_EQ(support::cell_colour(67, 24), 4);
}

// A window that keeps what its lower guide row showed each time the program
// let it be presented (every wait), with the keys typed ahead.
class GuideAtWaits : public platform::Backend {
 public:
  std::vector<std::string>* shown;
  explicit GuideAtWaits(std::vector<std::string>* s) : shown(s) {}
  void pump(int) override {
    if (platform::keys_queued() == 0) throw platform::ProgramExit{3};
  }
  void delay(int) override {
    std::string row = support::screen_cells(66, 24, 14, 1);
    row.erase(0, row.find_first_not_of(' '));
    row.erase(row.find_last_not_of(' ') + 1);
    shown->push_back(row);
  }
  void sound(int) override {}
  void nosound() override {}
};

TEST_F(HardCopy, APrinterThatStallsKeepsTheWindowShowingThePrintUntilTheError) {
  // A printer command that never takes its bytes.
  platform::set_printer_sink(platform::make_printer_sink("|exec sleep 30"));
  platform::set_printer_timeout_ms(200);
  std::vector<std::string> shown;
  platform::set_backend(std::make_unique<GuideAtWaits>(&shown));
  platform::push_key(platform::KeyPress{'y', 0x15, U'y'});
  hardcopy::hard_copy();
  ASSERT_FALSE(shown.empty());
  const auto printing = std::find(shown.begin(), shown.end(), "ﾌﾟﾘﾝﾀ出力中");
  EXPECT_NE(printing, shown.end()) << "the window is presented while the printer is busy";
  EXPECT_NE(std::find(printing, shown.end(), "ﾌﾟﾘﾝﾀerror"), shown.end()) << "then the failure is shown";
  EXPECT_FALSE(platform::printer_job_open());
}

}  // namespace
