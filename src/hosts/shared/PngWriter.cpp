#include "hosts/shared/PngWriter.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace duomaze {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0) {
    return "no graphics screen to write";
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    return "cannot write " + path.string();
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "libpng could not start";
  }
  std::array<std::array<std::uint8_t, 3>, 256> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const PaletteEntry& entry = frame.palette[i];
    rgb[i] = {componentTo8Bit(entry.red), componentTo8Bit(entry.green),
              componentTo8Bit(entry.blue)};
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(frame.width) * 3);
  // libpng reports errors by longjmp; nothing with a destructor is created below this point.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return "libpng failed writing " + path.string();
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const auto& colour = rgb[frame.at(x, y)];
      std::copy(colour.begin(), colour.end(), row.begin() + static_cast<std::ptrdiff_t>(x) * 3);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace duomaze
