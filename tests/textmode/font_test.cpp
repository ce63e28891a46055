#include "textmode/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontgen/GzipFile.h"
#include "fontgen/PsfFont.h"

namespace duomaze {
namespace {

struct FontCase {
  const Font& (*font)();
  int cellHeight;
  const char* debianFont;  // the font most glyphs come from
  const char* name;
};

const FontCase kFonts[] = {
    {font8x16, 16, "Uni2-VGA16.psf.gz", "Font8x16"},
    {font8x8, 8, "Uni2-VGA8.psf.gz", "Font8x8"},
};

std::vector<std::uint8_t> glyph(const Font& font, std::uint8_t character) {
  std::vector<std::uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(font.cellHeight));
  for (int y = 0; y < font.cellHeight; ++y) {
    rows.push_back(font.glyphRow(character, y));
  }
  return rows;
}

bool hasInk(const Font& font, std::uint8_t character) {
  for (const std::uint8_t row : glyph(font, character)) {
    if (row != 0) {
      return true;
    }
  }
  return false;
}

std::string fontCaseName(const testing::TestParamInfo<FontCase>& info) {
  return info.param.name;
}

class FontTest : public testing::TestWithParam<FontCase> {
 protected:
  const Font& font() const { return GetParam().font(); }
};

TEST_P(FontTest, HasAGlyphForEveryCharacterButTheBlanks) {
  ASSERT_EQ(font().cellHeight, GetParam().cellHeight);
  ASSERT_EQ(font().rows.size(), 256U * static_cast<std::size_t>(GetParam().cellHeight));
  for (int code = 0; code < 256; ++code) {
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(hasInk(font(), static_cast<std::uint8_t>(code)), !blank) << "code " << code;
  }
}

TEST_P(FontTest, LettersAreTheDebianFontsGlyphs) {
  const PsfFont debian = parsePsf(
      readPossiblyGzippedFile(std::string(DUOMAZE_CONSOLE_FONT_DIR) + "/" + GetParam().debianFont));
  for (const char32_t letter : {U'A', U'g', U'0', U'\u00E4'}) {
    const auto found = debian.glyphOf(letter);
    ASSERT_TRUE(found);
    const auto code = letter == U'\u00E4' ? std::uint8_t{0x84} : static_cast<std::uint8_t>(letter);
    EXPECT_EQ(glyph(font(), code), debian.glyphs[*found])
        << "U+" << std::hex << static_cast<std::uint32_t>(letter);
  }
}

// Full rows from the top (or the bottom) and empty rows after them, and how many are full.
int fullRowsFrom(const Font& font, std::uint8_t character, bool fromTop) {
  const int height = font.cellHeight;
  int full = 0;
  while (full < height && font.glyphRow(character, fromTop ? full : height - 1 - full) == 0xFF) {
    ++full;
  }
  for (int i = full; i < height; ++i) {
    if (font.glyphRow(character, fromTop ? i : height - 1 - i) != 0) {
      return -1;
    }
  }
  return full;
}

TEST_P(FontTest, BlockElementsCoverTheirPartOfTheCell) {
  const int half = GetParam().cellHeight / 2;
  EXPECT_EQ(fullRowsFrom(font(), 0xDB, true), GetParam().cellHeight);  // full block
  const int upper = fullRowsFrom(font(), 0xDF, true);
  const int lower = fullRowsFrom(font(), 0xDC, false);
  EXPECT_TRUE(upper == half || upper == half - 1) << upper;
  EXPECT_TRUE(lower == half || lower == half + 1) << lower;
  for (int y = 0; y < GetParam().cellHeight; ++y) {
    EXPECT_EQ(font().glyphRow(0xDD, y), 0xF0) << "left half, row " << y;
    EXPECT_EQ(font().glyphRow(0xDE, y), 0x0F) << "right half, row " << y;
  }
}

TEST_P(FontTest, CharactersThatLookAlikeInUni2KeepTheirOwnGlyphs) {
  const std::pair<std::uint8_t, std::uint8_t> pairs[] = {
      {0xCD, 0xC4},  // double and single horizontal line
      {0xBA, 0xB3},  // double and single vertical line
      {0xC9, 0xDA},  // double and single corner
      {0x1E, 0x18},  // black triangle and arrow up
      {0x1F, 0x19},  // black triangle and arrow down
      {0x10, 0x1A},  // black triangle and arrow right
      {0xE0, 0xE1},  // alpha and sharp s (the VGA8 font lists alpha under the sharp s)
      {0xEE, 0xE5},  // epsilon and sigma
  };
  for (const auto& [first, second] : pairs) {
    EXPECT_NE(glyph(font(), first), glyph(font(), second)) << int{first} << " " << int{second};
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontTest, testing::ValuesIn(kFonts), fontCaseName);

}  // namespace
}  // namespace duomaze
