// Tests of the SDL backend on SDL's offscreen driver: it opens, maps SDL key events to BIOS pairs, ends on close.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/display_open.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_backend.h"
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
    ASSERT_EQ(platform::open_display(), "") << "the sdl backend opens when the offscreen driver is asked for";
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

TEST(PictureRect, ThePictureFitsAnyWindowWithItsAspectKeptAndCentred) {
  struct Case {
    int w, h;
    platform::sdl::PictureRect want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},        // x1 exactly
      {1280, 960, {0, 0, 1280, 960}},      // the default window, x2
      {1000, 700, {180, 110, 640, 480}},   // resized: x1, letterboxed
      {1920, 1080, {320, 60, 1280, 960}},  // full screen on a 1080p desktop: x2
      {2560, 1440, {320, 0, 1920, 1440}},  // x3, pillarboxed
      {1279, 959, {319, 239, 640, 480}},   // just short of x2
      {3840, 960, {1280, 0, 1280, 960}},   // very wide: height decides
      {320, 240, {0, 0, 320, 240}},        // smaller than the picture: scaled down, never cut
      {800, 300, {200, 0, 400, 300}},      // smaller in height only
      {600, 480, {0, 15, 600, 450}},       // smaller in width only
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::picture_rect(c.w, c.h), c.want) << "window " << c.w << "x" << c.h;
}

}  // namespace
