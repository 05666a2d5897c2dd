// What the X server says of the SDL window: its real size (Xlib looked up in SDL's process, not linked).
#include "platform/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>

namespace platform::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
void shown_size(SDL_Window* window, int& w, int& h) {
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  // The copy SDL uses, whether it is linked or loaded.
  static const auto get_attributes = [] {
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return xlib != nullptr ? reinterpret_cast<GetAttributes>(::dlsym(xlib, "XGetWindowAttributes")) : nullptr;
  }();
  if (get_attributes == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes{};
  if (get_attributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
  if (attributes.width > 0) w = std::min(w, attributes.width);
  if (attributes.height > 0) h = std::min(h, attributes.height);
}
#else
void shown_size(SDL_Window*, int&, int&) {}
#endif

}  // namespace platform::sdl
