/*
 * Turns an indexed frame into PNG bytes in memory with libpng, and stores them in a file.
 * encodePng expands the whole palette to 8-bit RGB once. It then builds each row by looking up
 * every pixel's index. libpng hands its output to appendToString, which adds it to a std::string.
 * writePng encodes first and opens the OutputFile only after that, so a frame with no size or a
 * failed encoding never touches the file.
 */
#include "hosts/shared/PngWriter.h"

#include <png.h>

#include <array>
#include <vector>

namespace duomaze {

namespace {

// libpng's write callback: the io pointer is the std::string given to png_set_write_fn.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}

// The output goes to memory, so there is nothing to flush.
void flushNothing(png_structp /*png*/) {}

}  // namespace

std::string encodePng(const IndexedFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0) {
    return {};
  }
  // With no error handlers given, libpng's own handler longjmps to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // info is only made when png was, so the one null check covers both failures.
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // Every one of the 256 entries is converted, as any index byte may occur in the frame.
  std::array<std::array<std::uint8_t, 3>, 256> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const PaletteEntry& entry = frame.palette[i];
    rgb[i] = {componentTo8Bit(entry.red), componentTo8Bit(entry.green),
              componentTo8Bit(entry.blue)};
  }
  // One row buffer of 3 bytes a pixel, reused for every line.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(frame.width) * 3);
  std::string bytes;
  // libpng reports errors by longjmp; nothing with a destructor is created below this point.
  if (setjmp(png_jmpbuf(png)) != 0) {
    // After a libpng error both structs are freed, and the empty result tells callers it failed.
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, appendToString, flushNothing);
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
  return bytes;
}

std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame,
                     OutputFile::Replace replace) {
  if (frame.width <= 0 || frame.height <= 0) {
    return path.string() + ": no graphics screen to write";
  }
  const std::string bytes = encodePng(frame);
  if (bytes.empty()) {
    return path.string() + ": libpng could not encode the picture";
  }
  OutputFile file(path, path.string());
  file.write(bytes);
  // The commit's result is not needed here: error() stays empty on success.
  file.commit(replace);
  return file.error();
}

}  // namespace duomaze
