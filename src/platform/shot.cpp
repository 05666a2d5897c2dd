// Shots: the screen as a PNG picture (libpng) and as the text read back from its pixels.
#include "platform/shot.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/screen_text.h"

namespace platform {

std::string write_png(const std::string& path, const Surface& screen) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  std::size_t k = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Rgb c = screen.rgb(x, y);
      rgb[k++] = c.r;
      rgb[k++] = c.g;
      rgb[k++] = c.b;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), kScreenWidth * 3, nullptr) == 0) {
    std::string reason = "cannot write " + path + ": " + image.message;
    png_image_free(&image);
    return reason;
  }
  return "";
}

std::string write_shot(const std::string& dir, const std::string& name, const Surface& screen) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  if (std::string error = write_png(base.string() + ".png", screen); !error.empty()) return error;
  const std::string txt = base.string() + ".txt";
  std::ofstream out(txt, std::ios::binary | std::ios::trunc);
  out << screen_text(screen) << '\n';
  out.close();
  if (!out) return "cannot write " + txt + ": " + std::strerror(errno);
  return "";
}

}  // namespace platform
