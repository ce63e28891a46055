/*
 * Recovers the character drawn in an 8x16 cell of a graphics frame. readTextCell checks that the
 * cell lies inside the frame and that it holds exactly two colours. For each colour in turn it
 * uses maskOf to build that colour's pixel bitmask, then looks the mask up in one shared
 * GlyphIndex, which maps the font's glyph rows to code page 437 codes. A match becomes the cell's
 * Unicode character in those two colours; anything else becomes a blank.
 */
#include "hosts/terminal/FrameText.h"

#include <array>
#include <map>
#include <optional>

#include "textmode/Cp437.h"
#include "textmode/Font.h"

namespace duomaze {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

// Every glyph of the font by its rows; of glyphs that look alike, the printable ASCII one.
class GlyphIndex {
 public:
  GlyphIndex() {
    const Font& font = font8x16();
    // Pass 0 stores printable ASCII and pass 1 the rest; map::emplace never replaces an existing
    // key, so a look-alike glyph met later keeps the ASCII code.
    for (int pass = 0; pass < 2; ++pass) {
      for (int character = 0; character < 256; ++character) {
        const bool ascii = character >= 0x20 && character < 0x7F;
        if (ascii != (pass == 0)) {
          continue;
        }
        GlyphRows rows{};
        for (int y = 0; y < kGlyphHeight; ++y) {
          rows[static_cast<std::size_t>(y)] =
              font.glyphRow(static_cast<std::uint8_t>(character), y);
        }
        glyphs_.emplace(rows, static_cast<std::uint8_t>(character));
      }
    }
  }
  [[nodiscard]] std::optional<std::uint8_t> find(const GlyphRows& rows) const {
    const auto found = glyphs_.find(rows);
    if (found == glyphs_.end()) {
      return std::nullopt;
    }
    return found->second;
  }

 private:
  std::map<GlyphRows, std::uint8_t> glyphs_;
};

const GlyphIndex& glyphIndex() {
  // Built once, on first use, as a function-local static.
  static const GlyphIndex index;
  return index;
}

// The rows of the pixels of the cell that have the colour.
GlyphRows maskOf(const IndexedFrame& frame, int x, int y, std::uint8_t colour) {
  GlyphRows rows{};
  for (int row = 0; row < kGlyphHeight; ++row) {
    std::uint8_t bits = 0;
    for (int column = 0; column < kGlyphWidth; ++column) {
      if (frame.at(x + column, y + row) == colour) {
        // Bit 7 is the leftmost pixel; for example, column 2 sets 0x20.
        bits = static_cast<std::uint8_t>(bits | (0x80U >> static_cast<unsigned>(column)));
      }
    }
    rows[static_cast<std::size_t>(row)] = bits;
  }
  return rows;
}

}  // namespace

TerminalCell readTextCell(const IndexedFrame& frame, int x, int y) {
  if (!frame.contains(x, y) || !frame.contains(x + kGlyphWidth - 1, y + kGlyphHeight - 1)) {
    return {};
  }
  const std::uint8_t first = frame.at(x, y);
  std::optional<std::uint8_t> second;
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int column = 0; column < kGlyphWidth; ++column) {
      const std::uint8_t colour = frame.at(x + column, y + row);
      if (colour == first) {
        continue;
      }
      if (second && colour != *second) {
        return {U' ', first, first};  // three colours: not text
      }
      second = colour;
    }
  }
  if (!second) {
    return {U' ', first, first};
  }
  // The top-left pixel's colour is tried as ink first, then swapped; a mask that matches no glyph
  // either way gives the blank below.
  for (const auto& [ink, paper] : {std::pair{first, *second}, std::pair{*second, first}}) {
    if (const std::optional<std::uint8_t> character = glyphIndex().find(maskOf(frame, x, y, ink))) {
      return {cp437ToUnicode(*character), ink, paper};
    }
  }
  return {U' ', first, first};
}

}  // namespace duomaze
