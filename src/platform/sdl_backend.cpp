// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL backend: presents the surface in a scaled window, turns SDL events into key presses.
#include "platform/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_icon.h"
#include "platform/sdl_keys.h"
#include "platform/sdl_picture.h"
#include "platform/sdl_quiet.h"
#include "platform/sdl_x11.h"
#include "platform/surface.h"

namespace platform::sdl {

namespace {

constexpr const char* kWindowTitle = "住宅ローン返済計画";
// How long one wait lasts while read_key() blocks; the loop simply waits again.
constexpr int kBlockWaitMs = 500;

SDL_Window* the_window = nullptr;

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

// The desktop's usable area (the whole display when SDL cannot tell).
SDL_Rect usable_area(int display) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) return usable;
  if (SDL_GetDisplayBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) return usable;
  return SDL_Rect{0, 0, kScreenWidth * kDefaultScale, kScreenHeight * kDefaultScale};
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  ~SdlBackend() override {
    close_audio();
    if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    the_window = nullptr;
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
    end_with_the_display();
    std::string complaint;
    const int asked = asked_scale(std::getenv("LOAN_SCALE"), complaint);
    if (!complaint.empty()) std::fprintf(stderr, "%s\n", complaint.c_str());
    const SDL_Rect usable = usable_area(0);
    int scale = fitting_scale(asked, usable.w, usable.h);
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                               kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return std::string("cannot open the window: ") + SDL_GetError();
    set_window_icon(window_);
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    // Mended: the window with its frame fits the desktop, whatever scale was asked for.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (scale > 1 && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      const SDL_Rect room = usable_area(std::max(0, SDL_GetWindowDisplayIndex(window_)));
      const int fits = fitting_scale(scale, room.w - left - right, room.h - top - bottom);
      if (fits < scale) {
        scale = fits;
        SDL_SetWindowSize(window_, kScreenWidth * scale, kScreenHeight * scale);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return std::string("cannot draw in the window: ") + SDL_GetError();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
    if (texture_ == nullptr) return std::string("cannot draw in the window: ") + SDL_GetError();
    // The audio device is opened at the first tone (sdl_audio.cpp).
    SDL_StartTextInput();
    present(true);
    the_window = window_;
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
        window_closed();
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        if (const auto at = screen_point(event.button.x, event.button.y, shown_)) {
          push_click(Click{at->x, at->y});
          return true;
        }
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          window_closed();
          return false;
        }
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
      toggle_full_screen();
      needs_present_ = true;
      return false;
    }
    const std::vector<KeyPress> keys = keys_for_event(event);
    for (const KeyPress& k : keys) push_key(k);
    return !keys.empty();
  }

  void toggle_full_screen() {
    if (covering_) {
      SDL_SetWindowSize(window_, before_cover_.w, before_cover_.h);
      SDL_SetWindowPosition(window_, before_cover_.x, before_cover_.y);
      covering_ = false;
      return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full || !no_window_manager(window_)) {
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    // Mended: with no window manager to grant full screen, the window covers
    // the screen by itself (and goes back where it was on the next Alt+Enter).
    SDL_GetWindowPosition(window_, &before_cover_.x, &before_cover_.y);
    SDL_GetWindowSize(window_, &before_cover_.w, &before_cover_.h);
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
    covering_ = true;
  }

  // The texture the picture is enlarged into by a whole factor before it is
  // filtered down to a fractional size; null when it cannot be made.
  SDL_Texture* sharp_texture(int factor) {
    if (sharp_ != nullptr && sharp_factor_ == factor) return sharp_;
    if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth * factor,
                               kScreenHeight * factor);
    sharp_factor_ = factor;
    if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    return sharp_;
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
    SDL_GetWindowSize(window_, &shown_.window_w, &shown_.window_h);
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0) SDL_GetWindowSize(window_, &out_w, &out_h);
    shown_.output_w = out_w;
    shown_.output_h = out_h;
    // Mended: a full screen the window manager did not grant (or no window
    // manager at all) still shows the whole picture, fitted to the window.
    shown_size(window_, out_w, out_h);
    const PictureRect fit = picture_rect(out_w, out_h);
    shown_.rect = fit;
    const SDL_Rect where{fit.x, fit.y, fit.w, fit.h};
    // A whole multiple is drawn pixel for pixel; any other size from a whole
    // multiple filtered to it, so that pixels stay even and only edges blend.
    const int factor = sharp_factor(fit);
    SDL_Texture* shown = texture_;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    if (factor > 1) {
      SDL_Texture* sharp = sharp_texture(factor);
      if (sharp != nullptr && SDL_SetRenderTarget(renderer_, sharp) == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        shown = sharp;
      }
    }
    if (shown == texture_ && factor != 0) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &where);
    SDL_RenderPresent(renderer_);
    shown_generation_ = s.generation;
    needs_present_ = false;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* sharp_ = nullptr;
  int sharp_factor_ = 0;
  bool covering_ = false;  // covering the screen by itself, for want of a window manager
  SDL_Rect before_cover_{};
  ShownPicture shown_;  // where the picture went, to map mouse clicks back onto it
  std::uint64_t shown_generation_ = 0;
  bool needs_present_ = true;
};

Result<std::unique_ptr<Backend>> make_sdl_backend() {
  auto b = std::make_unique<SdlBackend>();
  if (std::string reason = b->open(); !reason.empty()) return Failure{reason};  // the destructor closes what was opened
  return std::unique_ptr<Backend>(std::move(b));
}

}  // namespace

SDL_Window* open_window() { return the_window; }

void install() { set_sdl_factory(&make_sdl_backend); }

}  // namespace platform::sdl
