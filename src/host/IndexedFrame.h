#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace duomaze {

// One palette entry as the VGA DAC holds it: each component 0 to 63.
struct PaletteEntry {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

using Palette = std::array<PaletteEntry, 256>;

// A 6-bit DAC component at 8 bits, v * 255 / 63 rounded: the one rule by which every picture
// that leaves the program (a screen, a PNG or PCX file) shows the palette. 63 is odd, so no
// value falls on a half: adding 31 before dividing rounds to nearest.
[[nodiscard]] constexpr std::uint8_t componentTo8Bit(std::uint8_t sixBit) {
  return static_cast<std::uint8_t>((sixBit * 255 + 31) / 63);
}

// The picture a graphics mode shows: one palette index per pixel, rows top to bottom.
// The screen services own and write it; a host only reads it to present it.
struct IndexedFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  Palette palette{};
  // Advanced by the screen services at least once by every operation that writes pixels or
  // the palette, so that a host can tell whether the picture may have changed since it last
  // looked without comparing it.
  std::uint64_t changes = 0;

  void markChanged() { ++changes; }

  [[nodiscard]] bool contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
  [[nodiscard]] std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  std::uint8_t& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace duomaze
