#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace duomaze {

// A console font that cannot be read or used.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A Linux console font (PSF version 1 or 2) with its Unicode table.
struct PsfFont {
  int width = 0;
  int height = 0;
  // Per glyph: height rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit.
  std::vector<std::vector<std::uint8_t>> glyphs;
  // Per glyph: the single code points its Unicode table entry lists (sequences left out).
  std::vector<std::vector<char32_t>> codePoints;

  // The first glyph whose table entry lists the code point.
  [[nodiscard]] std::optional<std::size_t> glyphOf(char32_t codePoint) const;
};

// Reads an uncompressed PSF1 or PSF2 font that has a Unicode table; throws FontError.
[[nodiscard]] PsfFont parsePsf(std::span<const std::uint8_t> bytes);

}  // namespace duomaze
