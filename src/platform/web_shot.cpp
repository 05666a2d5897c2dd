// SPDX-License-Identifier: GPL-2.0-or-later
// Shots in the WebAssembly build: the page has no headless backend, and libpng is native-only.
#include "platform/shot.h"

namespace platform {

Outcome write_png(const std::string& path, const Surface&) {
  return Failure{"cannot write " + path + ": pictures of the screen are written by the native build only"};
}

Outcome write_shot(const std::string& dir, const std::string& name, const Surface& screen) {
  return write_png(dir + "/" + name + ".png", screen);
}

}  // namespace platform
