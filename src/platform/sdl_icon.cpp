// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon: the program's own, compiled in, so that a window shows it however it was started.
#include "platform/sdl_icon.h"

#include <SDL.h>
#include <png.h>

#include "sdl_icon_png.h"  // generated from data/icons/64x64/loan.png: kIconPng

namespace platform::sdl {

IconPicture window_icon() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, kIconPng, sizeof kIconPng) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  IconPicture icon;
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr) == 0) return {};
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  return icon;
}

void set_window_icon(SDL_Window* window) {
  IconPicture icon = window_icon();
  if (icon.rgba.empty()) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
  SDL_FreeSurface(surface);
}

}  // namespace platform::sdl
