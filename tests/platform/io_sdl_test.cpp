// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the SDL backend on SDL's offscreen driver: it opens, maps SDL key events to BIOS pairs, ends on close.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/display_open.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_backend.h"
#include "platform/sdl_icon.h"
#include "platform/sdl_picture.h"
#include "platform/speaker.h"
#include "support/harness.h"

namespace {

using platform::KeyPress;

class SdlOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The window is drawn by SDL's software renderer; keeping the host's GL
    // drivers unloaded keeps their leaks out of the sanitizer build.
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
    unsetenv("LOAN_VIDEO");
    platform::sdl::install();
    ASSERT_EQ(platform::open_display(), std::nullopt) << "the sdl backend opens when the offscreen driver is asked for";
  }
  void TearDown() override {
    platform::close_display();
    support::reset_platform();
  }

  static void key_down(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  static void text_input(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
};

TEST_F(SdlOffscreen, KeyEventsArriveAsBiosPairs) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    Uint16 mod;
    std::vector<KeyPress> keys;
  };
  const Case cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, {platform::kKeyEnter}},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, {platform::kKeyEnter}},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, {platform::kKeyBackspace}},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, {platform::kKeyEsc}},
      {"Tab", SDLK_TAB, KMOD_NONE, {platform::kKeyTab}},
      {"Up", SDLK_UP, KMOD_NONE, {platform::kKeyUp}},
      {"Down", SDLK_DOWN, KMOD_NONE, {platform::kKeyDown}},
      {"Left", SDLK_LEFT, KMOD_NONE, {platform::kKeyLeft}},
      {"Right", SDLK_RIGHT, KMOD_NONE, {platform::kKeyRight}},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, {platform::kKeyUp}},
      {"keypad 8, Num Lock on", SDLK_KP_8, KMOD_NUM, {}},
      {"Ctrl+E", SDLK_e, KMOD_LCTRL, {KeyPress{5, 0, 0}}},
      {"Ctrl+X", SDLK_x, KMOD_RCTRL, {KeyPress{24, 0, 0}}},
      {"plain letter (comes as text)", SDLK_e, KMOD_NONE, {}},
      {"F1", SDLK_F1, KMOD_NONE, {}},
      {"Alt+Enter toggles full screen", SDLK_RETURN, KMOD_LALT, {}},
  };
  for (const Case& c : cases) {
    platform::clear_keys();
    key_down(c.sym, c.mod);
    platform::key_waiting();
    std::vector<KeyPress> got;
    while (platform::keys_queued() > 0) got.push_back(platform::read_key());
    EXPECT_EQ(got, c.keys) << "case=" << c.name;
  }
}

TEST_F(SdlOffscreen, TypedTextArrivesCharacterByCharacter) {
  text_input("a1");
  text_input("年ｱ");
  const std::vector<KeyPress> expected = {platform::key_for_char('a'), platform::key_for_char('1'),
                                          KeyPress{0, 0, U'年'}, KeyPress{0xB1, 0, U'ｱ'}};
  std::vector<KeyPress> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(platform::read_key());
  EXPECT_EQ(got, expected);
}

TEST_F(SdlOffscreen, KeysTypedDuringADelayStayQueued) {
  key_down(SDLK_DOWN);
  platform::delay_ms(20);
  ASSERT_EQ(platform::keys_queued(), 1u);
  EXPECT_EQ(platform::read_key(), platform::kKeyDown);
}

TEST_F(SdlOffscreen, ClosingTheWindowEndsTheProgramWithStatusZero) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  int status = -1;
  try {
    platform::read_key();
  } catch (const platform::ProgramExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 0);
}

int closes_answered = 0;
void count_close() { ++closes_answered; }

TEST_F(SdlOffscreen, AClosedWindowIsAskedWhenTheProgramHasACloseHandler) {
  closes_answered = 0;
  platform::set_close_handler(&count_close);
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  key_down(SDLK_RETURN);
  EXPECT_EQ(platform::read_key(), platform::kKeyEnter);
  EXPECT_EQ(closes_answered, 1);
}

TEST_F(SdlOffscreen, AClickInTheWindowArrivesAsAPixelOfTheScreen) {
  platform::key_waiting();  // the picture is shown once
  SDL_Window* window = SDL_GetKeyboardFocus();
  if (window == nullptr) window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  const platform::sdl::PictureRect r = platform::sdl::picture_rect(w, h);
  const auto press = [&](int x, int y, Uint8 button) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  press(r.x + r.w * 600 / 640, r.y + r.h * 100 / 480, SDL_BUTTON_LEFT);
  press(r.x + r.w / 2, r.y + r.h / 2, SDL_BUTTON_RIGHT);  // only the left button chooses
  key_down(SDLK_RETURN);
  ASSERT_TRUE(platform::input_waiting());
  EXPECT_EQ(platform::read_input(), (platform::InputEvent{{}, platform::Click{600, 100}}));
  EXPECT_EQ(platform::read_input().key, platform::kKeyEnter);
}

TEST(ScreenPoint, AWindowPointIsMappedThroughTheScaleAndTheBlackAround) {
  struct Case {
    const char* name;
    platform::sdl::ShownPicture shown;
    int x, y;
    std::optional<platform::sdl::ScreenPixel> want;
  };
  using Click = platform::sdl::ScreenPixel;
  const platform::sdl::ShownPicture x2{1280, 960, 1280, 960, {0, 0, 1280, 960}};
  const platform::sdl::ShownPicture letterbox{1920, 1080, 1920, 1080, {320, 60, 1280, 960}};
  const platform::sdl::ShownPicture small{320, 240, 320, 240, {0, 0, 320, 240}};
  const platform::sdl::ShownPicture hidpi{1280, 960, 2560, 1920, {0, 0, 2560, 1920}};
  const Case cases[] = {
      {"x2, top left", x2, 0, 0, Click{0, 0}},
      {"x2, a menu entry", x2, 1080, 120, Click{540, 60}},
      {"x2, bottom right", x2, 1279, 959, Click{639, 479}},
      {"letterboxed, picture's corner", letterbox, 320, 60, Click{0, 0}},
      {"letterboxed, inside", letterbox, 1401, 181, Click{540, 60}},
      {"letterboxed, on the black left", letterbox, 319, 500, std::nullopt},
      {"letterboxed, on the black below", letterbox, 700, 1020, std::nullopt},
      {"letterboxed, past the right edge", letterbox, 1600, 500, std::nullopt},
      {"scaled down", small, 160, 120, Click{320, 240}},
      {"high-DPI: points are half the pixels", hidpi, 640, 480, Click{320, 240}},
      {"nothing shown yet", platform::sdl::ShownPicture{}, 10, 10, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::sdl::screen_point(c.x, c.y, c.shown), c.want) << c.name;
}

TEST_F(SdlOffscreen, TheAudioDeviceIsOpenOnlyWhileTheTonesOfAMessageSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(platform::sdl::audio_open()) << "nothing is opened before the first tone";
  platform::sound(2000);
  EXPECT_TRUE(platform::sdl::audio_open()) << "the first tone opens the device";
  platform::nosound();
  platform::sdl::rest_audio(SDL_GetTicks64());
  EXPECT_TRUE(platform::sdl::audio_open()) << "a pause between the tones of a message keeps it";
  platform::sdl::rest_audio(SDL_GetTicks64() + 1000);
  EXPECT_FALSE(platform::sdl::audio_open()) << "closed once the tones are over";
  platform::sound(2000);
  EXPECT_TRUE(platform::sdl::audio_open()) << "the next message opens it again";
  platform::nosound();
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SdlOffscreen, WithoutASoundDeviceTonesAreSilentAndNothingIsPrinted) {
  // alsa-lib prints eight lines on a machine with no sound card unless its
  // error printer is silenced; with a card it opens quietly.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CARD", "no-such-card", 1);
  ::testing::internal::CaptureStderr();
  platform::sound(2000);
  platform::delay_ms(1);
  platform::nosound();
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, "");
  EXPECT_FALSE(platform::sdl::audio_open()) << "no such card: the tone is silent";
  unsetenv("ALSA_CARD");
  unsetenv("SDL_AUDIODRIVER");
}

// The window shows the menu entry's icon: the 64 x 64 PNG installed beside the SVG, compiled in.
TEST(WindowIcon, IsTheInstalledSixtyFourPixelIcon) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, LOAN_ICON_PNG), 0) << LOAN_ICON_PNG;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> expected(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr), 0);
  const platform::sdl::IconPicture icon = platform::sdl::window_icon();
  EXPECT_EQ(icon.width, 64);
  EXPECT_EQ(icon.height, 64);
  EXPECT_TRUE(icon.rgba == expected) << "the pixels of " << LOAN_ICON_PNG;
  // Not a blank square: opaque pixels of the picture and transparent ones around it.
  int opaque = 0, clear = 0;
  for (std::size_t a = 3; a < icon.rgba.size(); a += 4) {
    opaque += icon.rgba[a] == 255;
    clear += icon.rgba[a] == 0;
  }
  EXPECT_GT(opaque, 64 * 64 / 4);
  EXPECT_GT(clear, 0);
}

// What the window shows, read back from its renderer: 0xRRGGBB per pixel.
struct Shown {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * w + x)]; }
};

Shown shown_at_size(int w, int h) {
  SDL_Window* window = platform::sdl::open_window();
  SDL_SetWindowSize(window, w, h);
  platform::surface().generation++;
  platform::delay_ms(5);  // the backend presents while it waits
  Shown s;
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &s.w, &s.h) != 0) return s;
  s.rgb.resize(static_cast<std::size_t>(s.w * s.h));
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s.rgb.data(), s.w * 4) != 0) return {};
  for (std::uint32_t& p : s.rgb) p &= 0xFFFFFF;
  return s;
}

void fill_surface(std::uint8_t (*colour)(int x, int y)) {
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x) platform::surface().set(x, y, colour(x, y));
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlue = 0x0000AA;

TEST_F(SdlOffscreen, ThePictureFillsTheWindowWithItsAspectKeptNeverCut) {
  fill_surface([](int, int) -> std::uint8_t { return 1; });  // all blue
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1024, 768}, Case{1270, 950}, Case{1000, 700}, Case{700, 600}, Case{1280, 960}}) {
    const Shown s = shown_at_size(c.w, c.h);
    ASSERT_EQ(s.w, c.w);
    ASSERT_EQ(s.h, c.h);
    const platform::sdl::PictureRect r = platform::sdl::picture_rect(c.w, c.h);
    long wrong = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        if (s.at(x, y) != (inside ? kBlue : 0u)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "window " << c.w << "x" << c.h << ": the picture is " << r.w << "x" << r.h << " at " << r.x
                        << "," << r.y << ", black around";
  }
}

TEST_F(SdlOffscreen, AWholeMultipleShowsEachPixelAsASquareOfWholePixels) {
  fill_surface([](int x, int y) -> std::uint8_t { return ((x + y) & 1) != 0 ? 15 : 0; });  // one-pixel checks
  const Shown s = shown_at_size(1280, 960);
  ASSERT_EQ(s.w, 1280);
  long wrong = 0;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      if (s.at(x, y) != (((x / 2 + y / 2) & 1) != 0 ? kWhite : 0u)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

// Between fractional scales nearest-pixel scaling makes some pixels one wide and
// some two, and plain filtering blurs every edge over two; the sharp scale
// keeps every picture pixel the same width and blends at most one pixel at an edge.
TEST_F(SdlOffscreen, AFractionalScaleKeepsPixelsEvenAndEdgesSharp) {
  // Stripes two picture pixels wide: white, black, white ...
  fill_surface([](int x, int) -> std::uint8_t { return (x / 2) % 2 == 0 ? 15 : 0; });
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1024, 768}, Case{1266, 950}, Case{1440, 1080}}) {
    const Shown s = shown_at_size(c.w, c.h);
    ASSERT_EQ(s.w, c.w);
    const platform::sdl::PictureRect r = platform::sdl::picture_rect(c.w, c.h);
    const double scale = static_cast<double>(r.w) / platform::kScreenWidth;
    const int y = r.y + r.h / 2;
    std::vector<double> level(static_cast<std::size_t>(r.w));
    int blended_run = 0, worst_run = 0;
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = s.at(r.x + x, y);
      ASSERT_EQ(p, (p & 0xFF) * 0x010101u) << "a grey between white and black at x=" << r.x + x;
      level[static_cast<std::size_t>(x)] = static_cast<double>(p & 0xFF) / 255.0;
      blended_run = (p != 0 && p != kWhite) ? blended_run + 1 : 0;
      worst_run = std::max(worst_run, blended_run);
    }
    EXPECT_LE(worst_run, 1) << "window " << c.w << "x" << c.h << ": an edge blends over more than one pixel";
    // The white of stripe k (picture columns 4k and 4k + 1), summed from the
    // middle of the black stripe before it to the middle of the one after.
    for (int k = 1; k < platform::kScreenWidth / 4 - 1; ++k) {
      double white = 0;
      const int from = static_cast<int>((4 * k - 1) * scale);
      const int to = static_cast<int>((4 * k + 3) * scale);
      for (int x = from; x < to; ++x) white += level[static_cast<std::size_t>(x)];
      EXPECT_NEAR(white, 2 * scale, 0.5) << "window " << c.w << "x" << c.h << ": white stripe " << k << " is uneven";
    }
  }
}

// The window opens at the scale LOAN_SCALE asks for as far as the desktop
// (SDL's offscreen one, 1024 x 768) holds it; a value that is not a scale is
// named on standard error and the default is used.
TEST(SdlWindowSize, LoanScaleIsClampedToTheDesktopAndAWrongValueIsNamed) {
  struct Case {
    const char* value;
    int w, h;
    std::string err;
  };
  const std::string warning = " is not a window scale (a whole number from 1 to 8); the default scale is used\n";
  const Case cases[] = {
      {nullptr, 640, 480, ""},  // the default, x2, does not fit 1024 x 768
      {"1", 640, 480, ""},
      {"3", 640, 480, ""},
      {"0", 640, 480, "WARNING : LOAN_SCALE=0" + warning},
      {"9", 640, 480, "WARNING : LOAN_SCALE=9" + warning},
      {"abc", 640, 480, "WARNING : LOAN_SCALE=abc" + warning},
      {"3x", 640, 480, "WARNING : LOAN_SCALE=3x" + warning},
  };
  for (const Case& c : cases) {
    support::reset_platform();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
    unsetenv("LOAN_VIDEO");
    if (c.value != nullptr) {
      setenv("LOAN_SCALE", c.value, 1);
    } else {
      unsetenv("LOAN_SCALE");
    }
    platform::sdl::install();
    ::testing::internal::CaptureStderr();
    const auto opened = platform::open_display();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string name = c.value != nullptr ? c.value : "(unset)";
    ASSERT_EQ(opened, std::nullopt) << "LOAN_SCALE=" << name;
    SDL_Rect desktop{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0);
    EXPECT_EQ(desktop.w, 1024);
    EXPECT_EQ(desktop.h, 768);
    int w = 0, h = 0;
    SDL_GetWindowSize(platform::sdl::open_window(), &w, &h);
    EXPECT_EQ(w, c.w) << "LOAN_SCALE=" << name;
    EXPECT_EQ(h, c.h) << "LOAN_SCALE=" << name;
    EXPECT_EQ(err, c.err) << "LOAN_SCALE=" << name;
    platform::close_display();
  }
  unsetenv("LOAN_SCALE");
  support::reset_platform();
}

TEST(PictureRect, ThePictureFillsAnyWindowWithItsAspectKeptAndCentred) {
  struct Case {
    int w, h;
    platform::sdl::PictureRect want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},        // x1 exactly
      {1280, 960, {0, 0, 1280, 960}},      // the default window, x2
      {1024, 768, {0, 0, 1024, 768}},      // full screen on 1024 x 768: all of it
      {1270, 950, {2, 0, 1266, 950}},      // x2 shrunk by 10 px: still nearly x2, not x1
      {1000, 700, {33, 0, 933, 700}},      // resized: height decides, pillarboxed
      {1920, 1080, {240, 0, 1440, 1080}},  // full screen on a 1080p desktop: x2.25
      {2560, 1440, {320, 0, 1920, 1440}},  // x3, pillarboxed
      {1279, 959, {0, 0, 1278, 959}},      // just short of x2
      {3840, 960, {1280, 0, 1280, 960}},   // very wide: height decides
      {1280, 1024, {0, 32, 1280, 960}},    // taller than 4 : 3: letterboxed
      {320, 240, {0, 0, 320, 240}},        // smaller than the picture: scaled down, never cut
      {800, 300, {200, 0, 400, 300}},      // smaller in height only
      {600, 480, {0, 15, 600, 450}},       // smaller in width only
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::picture_rect(c.w, c.h), c.want) << "window " << c.w << "x" << c.h;
}

TEST(PictureRect, AWholeMultipleIsDrawnDirectlyAnyOtherSizeFromTheNextWholeMultiple) {
  struct Case {
    int w, h;
    int factor;
  };
  const Case cases[] = {
      {640, 480, 0},   {1280, 960, 0}, {1920, 1440, 0}, {1024, 768, 2}, {1266, 950, 2},
      {1440, 1080, 3}, {933, 700, 2},  {320, 240, 1},   {1281, 961, 3}, {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::sharp_factor({0, 0, c.w, c.h}), c.factor) << "picture " << c.w << "x" << c.h;
}

TEST(WindowScale, LoanScaleIsAWholeNumberFromOneToEightElseTheDefaultWithAWarning) {
  struct Case {
    const char* value;
    int scale;
    bool complains;
  };
  const Case cases[] = {
      {nullptr, 2, false}, {"", 2, false},  {"1", 1, false},  {"3", 3, false},  {"8", 8, false},
      {"03", 3, false},    {"0", 2, true},  {"9", 2, true},   {"abc", 2, true}, {"3x", 2, true},
      {"-1", 2, true},     {" 3", 2, true}, {"2.5", 2, true}, {"99", 2, true},  {"300", 2, true},
  };
  for (const Case& c : cases) {
    const std::string shown = c.value != nullptr ? c.value : "(unset)";
    std::string complaint = "stale";
    EXPECT_EQ(platform::sdl::asked_scale(c.value, complaint), c.scale) << "LOAN_SCALE=" << shown;
    if (c.complains) {
      EXPECT_EQ(complaint, "WARNING : LOAN_SCALE=" + shown +
                               " is not a window scale (a whole number from 1 to 8); the default scale is used")
          << "LOAN_SCALE=" << shown;
    } else {
      EXPECT_EQ(complaint, "") << "LOAN_SCALE=" << shown;
    }
  }
  std::string complaint;
  platform::sdl::asked_scale("3\x1b[2J", complaint);
  EXPECT_EQ(complaint.find('\x1b'), std::string::npos) << "no control character reaches the terminal";
}

TEST(WindowScale, TheWindowIsTheLargestWholeScaleUpToTheAskedOneThatFits) {
  struct Case {
    int asked, room_w, room_h;
    int scale;
  };
  const Case cases[] = {
      {2, 1920, 1080, 2},                                         // the default on a 1080p desktop
      {3, 1920, 1080, 2},                                         // x3 would be 1920 x 1440
      {3, 1920, 1440, 3}, {8, 3840, 2160, 4}, {2, 1024, 768, 1},  // the default on 1024 x 768
      {2, 1280, 1024, 2}, {2, 1278, 990, 1},  // a 1280 x 1024 screen less a frame 1 px wide each side
      {1, 500, 400, 1},                       // never below x1
      {2, 0, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::fitting_scale(c.asked, c.room_w, c.room_h), c.scale)
        << "asked " << c.asked << " in " << c.room_w << "x" << c.room_h;
}

}  // namespace
