#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "picture/ShowPicture.h"
#include "screen/Graphics.h"
#include "screen/Services.h"
#include "support/TempFolder.h"

namespace duomaze::testing_pictures {

using Bytes = std::vector<std::uint8_t>;

struct Window {
  int xmin = 0;
  int ymin = 0;
  int xmax = 0;
  int ymax = 0;
};

// A 128-byte header: manufacturer 10, the version, encoding 1, 8 bits, the window as
// little-endian 16-bit fields; everything else 0.
inline Bytes pcxHeader(const Window& window, std::uint8_t version = 5) {
  Bytes header(128, 0);
  header[0] = 10;
  header[1] = version;
  header[2] = 1;
  header[3] = 8;
  const int fields[] = {window.xmin, window.ymin, window.xmax, window.ymax};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto word = static_cast<std::uint16_t>(fields[i]);
    header[4 + 2 * i] = static_cast<std::uint8_t>(word & 0xFF);
    header[5 + 2 * i] = static_cast<std::uint8_t>(word >> 8);
  }
  return header;
}

// A palette in which every byte differs from its neighbours: entry i is (i, 255 - i, i / 2).
inline std::array<std::uint8_t, 768> distinctPalette() {
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<std::uint8_t>(i);
    palette[3 * i + 1] = static_cast<std::uint8_t>(255 - i);
    palette[3 * i + 2] = static_cast<std::uint8_t>(i / 2);
  }
  return palette;
}

// Header, pixel data, palette marker and palette, as a complete file.
inline Bytes pcxFile(const Window& window, const Bytes& data,
                     const std::array<std::uint8_t, 768>& palette = distinctPalette(),
                     std::uint8_t marker = 12, std::uint8_t version = 5) {
  Bytes file = pcxHeader(window, version);
  file.resize(128 + data.size() + 1 + palette.size());
  std::copy(data.begin(), data.end(), file.begin() + 128);
  const auto marked = file.begin() + static_cast<std::ptrdiff_t>(128 + data.size());
  *marked = marker;
  std::copy(palette.begin(), palette.end(), marked + 1);
  return file;
}

// drawPcx on a screen of its own, with the files of a temporary folder.
class PictureTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const Bytes& bytes) {
    folder_.write(name,
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  // The game's way: switch to 320x200 and draw the named picture.
  void show(const std::string& name) { showPicture(services_, decoder_, name); }

  [[nodiscard]] const IndexedFrame& frame() const { return services_.screen.frame; }
  [[nodiscard]] int pixel(int x, int y) const { return frame().at(x, y); }
  // Pixels of the frame other than colour 0.
  [[nodiscard]] int paintedPixels() const {
    int count = 0;
    for (const std::uint8_t value : frame().pixels) {
      count += value != 0 ? 1 : 0;
    }
    return count;
  }

  testing_support::TempFolder folder_;
  HeadlessHost host_;
  Services services_{host_, folder_.path()};
  PcxDecoderState decoder_;
};

}  // namespace duomaze::testing_pictures
