#pragma once

#include <cstdint>
#include <span>

namespace duomaze {

// A code page 437 character set of 8-pixel-wide glyphs: cellHeight rows per glyph, one byte
// a row, the leftmost pixel in the top bit.
struct Font {
  int cellHeight = 0;
  std::span<const std::uint8_t> rows;  // 256 * cellHeight bytes, glyph 0 first

  [[nodiscard]] std::uint8_t glyphRow(std::uint8_t character, int row) const {
    return rows[static_cast<std::size_t>(character) * static_cast<std::size_t>(cellHeight) +
                static_cast<std::size_t>(row)];
  }
};

// The 8x16 font of the 640x480 screen and the 8x8 font of the 320x200 screen.
[[nodiscard]] const Font& font8x16();
[[nodiscard]] const Font& font8x8();

}  // namespace duomaze
