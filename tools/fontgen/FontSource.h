#pragma once

#include <string>

#include "fontgen/Cp437Glyphs.h"

namespace duomaze {

// C++ source that defines font8x16() and font8x8() (textmode/Font.h) with the given glyphs.
[[nodiscard]] std::string fontSource(const Cp437GlyphSet& glyphs8x16,
                                     const Cp437GlyphSet& glyphs8x8);

}  // namespace duomaze
