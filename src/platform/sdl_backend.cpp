// The SDL backend: presents the surface in a scaled window, turns SDL events into key presses.
#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_quiet.h"
#include "platform/sdl_x11.h"
#include "platform/surface.h"

namespace platform::sdl {

namespace {

constexpr const char* kWindowTitle = "住宅ローン返済計画";
constexpr int kDefaultScale = 2;
constexpr int kMaxScale = 8;
// How long one wait lasts while read_key() blocks; the loop simply waits again.
constexpr int kBlockWaitMs = 500;

// True when SDL_VIDEODRIVER names the driver SDL ended up with.
bool driver_was_asked_for(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked == nullptr || driver == nullptr) return false;
  std::string_view list(asked);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view one = list.substr(0, comma);
    if (one.size() == std::strlen(driver) && SDL_strncasecmp(one.data(), driver, one.size()) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// LOAN_SCALE=N (1-8) asks for another window size; else 2, or less when the
// desktop is too small for it.
int window_scale() {
  if (const char* s = std::getenv("LOAN_SCALE")) {
    const int n = std::atoi(s);
    if (n >= 1 && n <= kMaxScale) return n;
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
    return std::clamp(fits, 1, kDefaultScale);
  }
  return kDefaultScale;
}

}  // namespace

PictureRect picture_rect(int w, int h) {
  if (w <= 0 || h <= 0) return PictureRect{0, 0, 0, 0};
  int pw = 0;
  int ph = 0;
  const int whole = std::min(w / kScreenWidth, h / kScreenHeight);
  if (whole >= 1) {
    pw = kScreenWidth * whole;
    ph = kScreenHeight * whole;
  } else if (static_cast<long>(w) * kScreenHeight <= static_cast<long>(h) * kScreenWidth) {
    pw = w;
    ph = std::max(1, static_cast<int>(static_cast<long>(w) * kScreenHeight / kScreenWidth));
  } else {
    ph = h;
    pw = std::max(1, static_cast<int>(static_cast<long>(h) * kScreenWidth / kScreenHeight));
  }
  return PictureRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

namespace {

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  ~SdlBackend() override {
    close_audio();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_StopTextInput();
    SDL_Quit();
  }

  // "" or the reason the window could not be opened.
  std::string open() {
    quiet_library_messages();  // Mended: no library under SDL prints on the terminal
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // One 640 x 480 picture needs no GL stack: SDL's software renderer draws it
    // into the window's own framebuffer. SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still take precedence.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "no display";
    // SDL falls back to a driver that shows nothing when there is no display;
    // running invisibly is only right when that driver was asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !driver_was_asked_for(driver))
      return "no display";
    const int scale = window_scale();
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                               kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return std::string("cannot open the window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return std::string("cannot draw in the window: ") + SDL_GetError();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (texture_ == nullptr) return std::string("cannot draw in the window: ") + SDL_GetError();
    // The audio device is opened at the first tone (sdl_audio.cpp).
    SDL_StartTextInput();
    present(true);
    return "";
  }

  void pump(int wait_ms) override {
    bool delivered = drain();
    if (!delivered && wait_ms != 0) {
      present(false);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, wait_ms > 0 ? wait_ms : kBlockWaitMs) != 0) {
        delivered = handle(event);
        drain();
      }
    }
    present(false);
    rest_audio(SDL_GetTicks64());
  }

  void delay(int ms) override {
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
    for (;;) {
      drain();  // keys typed now stay queued for later
      present(false);
      const Uint64 now = SDL_GetTicks64();
      if (now >= end) break;
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now)) != 0) handle(event);
    }
  }

  void sound(int hz) override { set_tone(hz); }

  void nosound() override { set_tone(0); }

 private:
  // Handles every pending event; true when a key was queued.
  bool drain() {
    bool delivered = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) delivered = handle(event) || delivered;
    return delivered;
  }

  // True when the event queued a key.
  bool handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        throw ProgramExit{0};
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{0};
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN)
          needs_present_ = true;
        return false;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        needs_present_ = true;
        return false;
      default:
        break;
    }
    if (is_fullscreen_toggle(event)) {
      const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      needs_present_ = true;
      return false;
    }
    const std::vector<KeyPress> keys = keys_for_event(event);
    for (const KeyPress& k : keys) push_key(k);
    return !keys.empty();
  }

  // Shows the surface when it changed since it was last shown or the window asks for it.
  void present(bool force) {
    const Surface& s = surface();
    if (!force && !needs_present_ && s.generation == shown_generation_) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      std::uint32_t argb[16];
      for (int i = 0; i < 16; ++i) {
        const Rgb c = s.colour(i);
        argb[i] = 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
      }
      for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(pixels) + y * pitch);
        for (int x = 0; x < kScreenWidth; ++x) row[x] = argb[s.at(x, y) & 15];
      }
      SDL_UnlockTexture(texture_);
    }
    int out_w = 0;
    int out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) SDL_GetWindowSize(window_, &out_w, &out_h);
    // Mended: a full screen the window manager did not grant (or no window
    // manager at all) still shows the whole picture, fitted to the window.
    shown_size(window_, out_w, out_h);
    const PictureRect fit = picture_rect(out_w, out_h);
    const SDL_Rect where{fit.x, fit.y, fit.w, fit.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &where);
    SDL_RenderPresent(renderer_);
    shown_generation_ = s.generation;
    needs_present_ = false;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint64_t shown_generation_ = 0;
  bool needs_present_ = true;
};

std::unique_ptr<Backend> make_sdl_backend(std::string& reason) {
  auto b = std::make_unique<SdlBackend>();
  reason = b->open();
  if (!reason.empty()) return nullptr;  // the destructor closes what was opened
  return b;
}

}  // namespace

void install() { set_sdl_factory(&make_sdl_backend); }

}  // namespace platform::sdl
