// SPDX-License-Identifier: GPL-2.0-or-later
// What the X server says of the SDL window, and the end of the program with its display (Xlib looked up in SDL's
// process, not linked).
#include "platform/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>

#include "platform/printer_port.h"

namespace platform::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The Xlib functions used here, from the copy SDL uses, whether it is linked or loaded.
struct Xlib {
  Status (*get_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
  Atom (*intern_atom)(Display*, const char*, Bool) = nullptr;
  int (*get_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                      unsigned char**) = nullptr;
  int (*free)(void*) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
  XIOErrorHandler (*set_io_error_handler)(XIOErrorHandler) = nullptr;
};

template <typename F>
void look_up(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(library, name));
}

const Xlib& xlib() {
  static const Xlib x = [] {
    Xlib found;
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return found;
    look_up(library, "XGetWindowAttributes", found.get_attributes);
    look_up(library, "XInternAtom", found.intern_atom);
    look_up(library, "XGetWindowProperty", found.get_property);
    look_up(library, "XFree", found.free);
    look_up(library, "XSync", found.sync);
    look_up(library, "XSetErrorHandler", found.set_error_handler);
    look_up(library, "XSetIOErrorHandler", found.set_io_error_handler);
    return found;
  }();
  return x;
}

// The X display and window of an SDL window on the X11 driver.
bool x11_of(SDL_Window* window, Display*& display, Window& x_window) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  x_window = info.info.x11.window;
  return display != nullptr;
}

// The one window a WINDOW-typed property holds, or None.
Window window_property(const Xlib& x, Display* display, Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window value = None;
  if (x.get_property(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
    value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) x.free(data);
  return value;
}

int ignore_error(Display*, XErrorEvent*) { return 0; }

[[noreturn]] int display_lost(Display*) {
  static const char message[] = "ERROR : the display was lost\n";
  [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, message, sizeof message - 1);
  // Mended: a lost display ends the program here, instead of Xlib's exit()
  // running SDL's clean-up against the dead connection, which spun for good.
  // The print job is abandoned: its command is ended and no document is written.
  platform::printer_reset();
  ::_exit(1);
}

}  // namespace

void shown_size(SDL_Window* window, int& w, int& h) {
  const Xlib& x = xlib();
  Display* display = nullptr;
  Window x_window = None;
  if (x.get_attributes == nullptr || !x11_of(window, display, x_window)) return;
  XWindowAttributes attributes{};
  if (x.get_attributes(display, x_window, &attributes) == 0) return;
  if (attributes.width > 0) w = std::min(w, attributes.width);
  if (attributes.height > 0) h = std::min(h, attributes.height);
}

bool no_window_manager(SDL_Window* window) {
  const Xlib& x = xlib();
  Display* display = nullptr;
  Window x_window = None;
  if (x.intern_atom == nullptr || x.get_property == nullptr || x.free == nullptr || x.sync == nullptr ||
      x.set_error_handler == nullptr || !x11_of(window, display, x_window))
    return false;
  // A running EWMH window manager names its check window on the root window,
  // and the check window names itself; a manager that died leaves the first.
  const Atom check = x.intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  const Window named = window_property(x, display, DefaultRootWindow(display), check);
  if (named == None) return true;
  x.sync(display, False);
  const XErrorHandler before = x.set_error_handler(&ignore_error);  // the named window may be gone
  const Window itself = window_property(x, display, named, check);
  x.sync(display, False);
  x.set_error_handler(before);
  return itself != named;
}

void end_with_the_display() {
  const Xlib& x = xlib();
  if (x.set_io_error_handler == nullptr || SDL_GetCurrentVideoDriver() == nullptr ||
      SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
    return;
  x.set_io_error_handler(&display_lost);
}

#else
void shown_size(SDL_Window*, int&, int&) {}
bool no_window_manager(SDL_Window*) { return false; }
void end_with_the_display() {}
#endif

}  // namespace platform::sdl
