// SPDX-License-Identifier: GPL-2.0-or-later
// What an X window shows, for bench/window_measure: compared with a headless shot, or saved as a PNG.
//
//   window_picture compare WINDOW SHOT.png   every window pixel against the shot
//                                             placed as the program places it
//                                             (centred, black around; exact only
//                                             at a whole-factor window size, where
//                                             pixels are not blended); status 0
//                                             when all match
//   window_picture grab WINDOW|root OUT.png  the window (or the whole screen) as an RGB PNG
//
// WINDOW is an X window id (decimal or 0x...), as xdotool prints it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_picture.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, rows top down
  const unsigned char* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
};

int shift_of(unsigned long mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++s;
  }
  return s;
}

bool grab(const char* which, Picture& out) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_picture: cannot open the display\n");
    return false;
  }
  const Window window = std::strcmp(which, "root") == 0 ? DefaultRootWindow(display)
                                                        : static_cast<Window>(std::strtoul(which, nullptr, 0));
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    std::fprintf(stderr, "window_picture: no window %s\n", which);
    XCloseDisplay(display);
    return false;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "window_picture: cannot read window %s\n", which);
    XCloseDisplay(display);
    return false;
  }
  out.width = attributes.width;
  out.height = attributes.height;
  out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask), bs = shift_of(image->blue_mask);
  std::size_t k = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.rgb[k++] = static_cast<unsigned char>((p & image->red_mask) >> rs);
      out.rgb[k++] = static_cast<unsigned char>((p & image->green_mask) >> gs);
      out.rgb[k++] = static_cast<unsigned char>((p & image->blue_mask) >> bs);
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return true;
}

bool read_png(const char* path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    std::fprintf(stderr, "window_picture: cannot read %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool write_png(const char* path, const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path, 0, p.rgb.data(), p.width * 3, nullptr) == 0) {
    std::fprintf(stderr, "window_picture: cannot write %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

int compare(const Picture& window, const Picture& shot) {
  const platform::sdl::PictureRect r = platform::sdl::picture_rect(window.width, window.height);
  long differ = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      static const unsigned char black[3] = {0, 0, 0};
      const unsigned char* want = inside ? shot.at((x - r.x) * shot.width / r.w, (y - r.y) * shot.height / r.h) : black;
      if (std::memcmp(window.at(x, y), want, 3) != 0) ++differ;
    }
  }
  std::printf("window %dx%d, picture %dx%d at %d,%d: %ld of %ld pixels differ from the shot\n", window.width,
              window.height, r.w, r.h, r.x, r.y, differ, static_cast<long>(window.width) * window.height);
  return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "compare") == 0) {
    Picture window, shot;
    if (!grab(argv[2], window) || !read_png(argv[3], shot)) return 2;
    return compare(window, shot);
  }
  if (argc == 4 && std::strcmp(argv[1], "grab") == 0) {
    Picture window;
    if (!grab(argv[2], window)) return 2;
    return write_png(argv[3], window) ? 0 : 2;
  }
  std::fprintf(stderr, "usage: window_picture compare WINDOW SHOT.png | grab WINDOW|root OUT.png\n");
  return 2;
}
