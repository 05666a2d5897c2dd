// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the headless backend: virtual clock, recorded tones, shots taken when the program waits, shot files.
#include <gtest/gtest.h>
#include <png.h>

#include <sstream>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/shot.h"
#include "platform/speaker.h"
#include "support/harness.h"

namespace {

namespace headless = platform::headless;
using support::Tone;

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
  platform::Rgb at(int x, int y) const {
    const std::size_t k = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};

Picture read_png(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
    ADD_FAILURE() << "cannot read " << file << ": " << image.message;
    return p;
  }
  image.format = PNG_FORMAT_RGB;
  p.width = image.width;
  p.height = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr);
  return p;
}

std::string hex(const platform::Rgb& c) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X%02X%02X", c.r, c.g, c.b);
  return s;
}

class Headless : public ::testing::Test {
 protected:
  void SetUp() override { support::reset_platform(); }
  void TearDown() override { support::reset_platform(); }
};

TEST_F(Headless, DelaysReturnAtOnceAndAreRecordedOnAVirtualClock) {
  const auto status = support::run_headless(
      [] {
        platform::delay_ms(30);
        platform::delay_ms(1000);
        platform::delay_ms(50);
      },
      "");
  EXPECT_FALSE(status.has_value()) << "the function returned without waiting for a key";
  const std::vector<headless::DelayRecord> expected = {{0, 30}, {30, 1000}, {1030, 50}};
  EXPECT_EQ(support::delays(), expected);
  EXPECT_EQ(headless::now_ms(), 1080);
}

TEST_F(Headless, TonesAreRecordedWithTheirVirtualTimes) {
  // Five 30 ms beeps back to back, then a lone beep after a pause: what bell(5) and bell(1) ask for.
  support::run_headless(
      [] {
        for (int i = 0; i < 5; ++i) {
          platform::sound(2000);
          platform::delay_ms(30);
          platform::nosound();
        }
        platform::delay_ms(1000);
        platform::sound(2000);
        platform::delay_ms(30);
        platform::nosound();
      },
      "");
  const std::vector<Tone> expected = {{2000, 0, 30},  {2000, 30, 30},  {2000, 60, 30},
                                      {2000, 90, 30}, {2000, 120, 30}, {2000, 1150, 30}};
  EXPECT_EQ(support::tones(), expected);
  ASSERT_EQ(support::sound_events().size(), 12u);
  EXPECT_EQ(support::sound_events()[1], (headless::SoundEvent{30, 0}));
}

TEST_F(Headless, AToneLeftOnHasNoEnd) {
  support::run_headless([] { platform::sound(440); }, "");
  EXPECT_EQ(support::tones(), (std::vector<Tone>{{440, 0, -1}}));
}

TEST_F(Headless, TheLogHasOneLinePerMessageTonePauseInOrder) {
  support::TempDir dir;
  const std::string log = (dir / "log").string();
  support::run_headless(
      [&] {
        ASSERT_EQ(headless::open_log(log), std::nullopt);
        platform::note_message(4, "ﾌﾟﾘﾝﾀerror");
        for (int i = 0; i < 2; ++i) {
          platform::sound(2000);
          platform::delay_ms(30);
          platform::nosound();
        }
        platform::delay_ms(1000);
        platform::delay_ms(0);  // the screen kept drawn while the printer is busy: no pause
        platform::sound(440);
        platform::delay_ms(20);
        platform::sound(880);  // one tone straight after another
        platform::delay_ms(10);
        platform::delay_ms(5);
        platform::nosound();
        platform::note_message(2, "    書込み中");
      },
      "");
  const std::string logged = support::read_bytes(log);
  EXPECT_EQ(logged,
            "msg 4 ﾌﾟﾘﾝﾀerror\ntone 2000 30\ntone 2000 30\npause 1000\ntone 440 20\ntone 880 15\n"
            "msg 2     書込み中\n");
  // A run without a log writes none.
  support::run_headless([] { platform::note_message(4, "x"); }, "");
  EXPECT_EQ(support::read_bytes(log), logged) << "unchanged";
  EXPECT_NE(headless::open_log((dir / "none" / "log").string()), std::nullopt);
}

TEST_F(Headless, AShotShowsTheScreenAsTheProgramLeftItWhenItWaited) {
  support::TempDir dir;
  std::vector<std::uint8_t> keys;
  const auto status = support::run_headless(
      [&] {
        platform::surface().set(0, 0, 1);
        keys.push_back(platform::read_key().ch);
        platform::surface().set(1, 0, 2);
        keys.push_back(platform::read_key().ch);
        platform::surface().set(2, 0, 4);
        keys.push_back(platform::read_key().ch);
      },
      "a{Shot middle}b", dir.path());
  EXPECT_EQ(status, 3) << "the third read finds the script exhausted";
  EXPECT_EQ(keys, (std::vector<std::uint8_t>{'a', 'b'}));
  const auto& shots = headless::shots();
  ASSERT_EQ(shots.size(), 2u);
  struct Case {
    std::size_t shot;
    const char* name;
    std::uint8_t c0, c1, c2;
  };
  const Case cases[] = {{0, "middle", 1, 2, 0}, {1, "final", 1, 2, 4}};
  for (const Case& c : cases) {
    const auto& s = shots[c.shot];
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(support::colour_at(0, 0, s.screen), c.c0) << "case=" << c.name;
    EXPECT_EQ(support::colour_at(1, 0, s.screen), c.c1) << "case=" << c.name;
    EXPECT_EQ(support::colour_at(2, 0, s.screen), c.c2) << "case=" << c.name;
    // The same moment on disk.
    const Picture p = read_png(dir / (std::string(c.name) + ".png"));
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    EXPECT_EQ(hex(p.at(2, 0)), hex(platform::kDefaultPalette[c.c2])) << "case=" << c.name;
    const std::string text = support::read_bytes(dir / (std::string(c.name) + ".txt"));
    EXPECT_EQ(text, support::screen_text(s.screen) + "\n") << "case=" << c.name;
  }
}

TEST_F(Headless, AShotsTextIsTheScreenReadBack) {
  support::TempDir dir;
  const auto status = support::run_headless(
      [] {
        platform::gfx::set_color(2);
        platform::gfx::out_text_xy(536, 456, "ﾒﾆｭ選択?");
        platform::gfx::set_color(15);
        platform::gfx::out_text_xy(80, 152, "住宅ローン");
        platform::read_key();
      },
      "", dir.path());
  EXPECT_EQ(status, 3);
  std::vector<std::string> lines;
  std::istringstream in(support::read_bytes(dir / "final.txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[8], std::string(10, ' ') + "住宅ローン" + std::string(60, ' '));
  EXPECT_EQ(lines[24], std::string(67, ' ') + "ﾒﾆｭ選択?" + std::string(5, ' '));
  EXPECT_EQ(support::cell_colour(67, 24, headless::shots().back().screen), 2);
}

TEST_F(Headless, ShotPicturesShowThePaletteColours) {
  support::TempDir dir;
  platform::Surface screen;
  for (std::uint8_t i = 0; i < 16; ++i) screen.palette[i] = i;
  for (int x = 0; x < 16; ++x) screen.set(x * 40, 479, static_cast<std::uint8_t>(x));
  screen.palette[1] = 12;  // colour 1 shown as light red, as setpalette(1, 12) asks
  ASSERT_EQ(platform::write_shot((dir / "sub").string(), "colours", screen), std::nullopt);
  const Picture p = read_png(dir / "sub" / "colours.png");
  ASSERT_EQ(p.width, 640u);
  ASSERT_EQ(p.height, 480u);
  struct Case {
    int x;
    const char* rgb;
  };
  const Case cases[] = {{0, "000000"},   {40, "FF5555"},  {80, "00AA00"},  {240, "AA5500"}, {280, "AAAAAA"},
                        {320, "555555"}, {560, "FFFF55"}, {600, "FFFFFF"}, {601, "000000"}};
  for (const Case& c : cases) EXPECT_EQ(hex(p.at(c.x, 479)), c.rgb) << "case=x" << c.x;
}

TEST_F(Headless, AShotIsA4BitIndexedPngOfExactlyTheScreensColours) {
  support::TempDir dir;
  platform::Surface screen;
  for (std::uint8_t i = 0; i < 16; ++i) screen.palette[i] = static_cast<std::uint8_t>(15 - i);  // all remapped
  screen.palette[3] = 3;
  std::uint32_t seed = 12345;
  for (auto& p : screen.pixels) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<std::uint8_t>((seed >> 16) & 15);
  }
  screen.set(639, 479, 7);  // the last pixel (an odd column, low nibble)
  ASSERT_EQ(platform::write_png((dir / "busy.png").string(), screen), std::nullopt);
  const std::string bytes = support::read_bytes(dir / "busy.png");
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes[24])), 4) << "bit depth";
  EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes[25])), 3) << "colour type: palette";
  const Picture p = read_png(dir / "busy.png");
  ASSERT_EQ(p.width, 640u);
  ASSERT_EQ(p.height, 480u);
  int differ = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (hex(p.at(x, y)) != hex(screen.rgb(x, y)) && ++differ <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << hex(p.at(x, y)) << " for " << hex(screen.rgb(x, y));
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(Headless, AShotThatCannotBeWrittenSaysWhy) {
  support::TempDir dir;
  support::write_bytes(dir / "plain-file", "x");
  const auto failure = platform::write_shot((dir / "plain-file").string(), "s", platform::Surface{});
  ASSERT_NE(failure, std::nullopt);
  EXPECT_NE(failure->reason.find("cannot write"), std::string::npos) << failure->reason;
}

}  // namespace
