// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the libraries under SDL from printing on the terminal: alsa-lib's and libwayland-client's error printers.
#include "platform/sdl_quiet.h"

#include <dlfcn.h>

#include <cstdarg>

namespace platform::sdl {

namespace {

// snd_lib_error_handler_t: alsa-lib prints every failed probe of a missing
// sound card ("ALSA lib confmisc.c:855:(parse_card) ...") through it.
void alsa_error(const char*, int, const char*, int, const char*, ...) {}
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaHandler);

// wl_log_func_t: libwayland-client prints "error: XDG_RUNTIME_DIR is invalid
// or not set in the environment." through it when SDL probes for Wayland.
void wayland_log(const char*, va_list) {}
using WaylandLog = void (*)(const char*, va_list);
using WaylandSetHandler = void (*)(WaylandLog);

// The library's handle when it is installed (kept open: the handler lives in it).
void* library(const char* name) { return ::dlopen(name, RTLD_NOW | RTLD_LOCAL); }

}  // namespace

void quiet_library_messages() {
  static const bool done = [] {
    if (void* alsa = library("libasound.so.2")) {
      if (auto set = reinterpret_cast<AlsaSetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&alsa_error);
    }
    if (void* wayland = library("libwayland-client.so.0")) {
      if (auto set = reinterpret_cast<WaylandSetHandler>(::dlsym(wayland, "wl_log_set_handler_client")))
        set(&wayland_log);
    }
    return true;
  }();
  (void)done;
}

}  // namespace platform::sdl
