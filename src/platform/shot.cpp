// SPDX-License-Identifier: GPL-2.0-or-later
// Shots: the screen as a PNG picture (libpng) and as the text read back from its pixels.
#include "platform/shot.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/screen_text.h"

namespace platform {

namespace {

// libpng reports its errors through longjmp; the message is kept for the caller.
void png_failed(png_structp png, png_const_charp message) {
  auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
  if (reason != nullptr) *reason = message;
  png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The screen holds 16 palette indices, so the picture is written as a 4-bit
// indexed PNG: a quarter of the bytes of RGB and much faster to compress.
Outcome write_png(const std::string& path, const Surface& screen) {
  constexpr int kRowBytes = kScreenWidth / 2;
  std::vector<png_byte> packed(static_cast<std::size_t>(kRowBytes) * kScreenHeight);
  std::vector<png_bytep> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* in = &screen.pixels[static_cast<std::size_t>(y) * kScreenWidth];
    png_byte* out = &packed[static_cast<std::size_t>(y) * kRowBytes];
    rows[static_cast<std::size_t>(y)] = out;
    for (int x = 0; x < kRowBytes; ++x) out[x] = static_cast<png_byte>(((in[2 * x] & 15) << 4) | (in[2 * x + 1] & 15));
  }
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb c = screen.colour(i);
    colours[i] = png_color{c.r, c.g, c.b};
  }

  // Mended: opened without waiting, so a FIFO nobody reads is refused, not waited on for good.
  const int fd = open_for_writing(path, false);
  if (fd < 0) return Failure{"cannot write " + path + ": " + std::strerror(errno)};
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "wb"));
  if (!file) {
    ::close(fd);
    return Failure{"cannot write " + path + ": " + std::strerror(errno)};
  }
  std::string reason;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, png_failed, png_warned);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Failure{"cannot write " + path + ": out of memory"};
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return Failure{"cannot write " + path + ": " + reason};
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);  // filters rarely help indexed pictures
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::FILE* f = file.release();
  const bool write_failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || write_failed) return Failure{"cannot write " + path + ": " + std::strerror(errno)};
  return std::nullopt;
}

Outcome write_shot(const std::string& dir, const std::string& name, const Surface& screen) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  if (auto failure = write_png(base.string() + ".png", screen)) return failure;
  const std::string txt = base.string() + ".txt";
  const int fd = open_for_writing(txt, false);
  if (fd < 0) return Failure{"cannot write " + txt + ": " + std::strerror(errno)};
  const std::string text = screen_text(screen) + '\n';
  const bool written = write_all(fd, text.data(), text.size());
  const int err = errno;
  if (::close(fd) != 0 || !written) return Failure{"cannot write " + txt + ": " + std::strerror(written ? errno : err)};
  return std::nullopt;
}

}  // namespace platform
