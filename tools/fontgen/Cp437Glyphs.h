#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fontgen/PsfFont.h"

namespace duomaze {

struct NamedFont {
  std::string name;
  PsfFont font;
};

// One glyph of a code page 437 font, one byte a row, and where it came from.
struct Cp437Glyph {
  std::vector<std::uint8_t> rows;
  std::string origin;
};

using Cp437GlyphSet = std::array<Cp437Glyph, 256>;

// Picks a glyph for every code page 437 character from 8-pixel-wide fonts of the given height,
// through their Unicode tables. A glyph that a table lets stand for several code page 437
// characters (Uni2 draws the double box lines with the single ones) is used only when no font
// has a glyph of the character's own. Code 0 is blank. A character that no font has, and each
// code in `squeezeAnyway` (for fonts known to draw it wrongly), is squeezed from its glyph in
// `taller` when given; otherwise FontError names the missing characters.
[[nodiscard]] Cp437GlyphSet chooseCp437Glyphs(std::span<const NamedFont> fonts, int height,
                                              const Cp437GlyphSet* taller,
                                              std::span<const std::uint8_t> squeezeAnyway = {});

// A glyph brought to a smaller cell: its ink rows, with repeated rows dropped (longest run
// first) and then the most alike neighbouring rows merged until they fit above the smaller
// baseline, set so that the glyph keeps half its distance to the baseline. Baselines are the
// bottom rows of the capital letters.
[[nodiscard]] std::vector<std::uint8_t> squeezeGlyph(std::span<const std::uint8_t> tall,
                                                     int tallBaseline, int shortHeight,
                                                     int shortBaseline);

}  // namespace duomaze
