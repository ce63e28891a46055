/*
 * Checks chooseCp437Glyphs, which builds one glyph per code page 437 code from a list of fonts,
 * and squeezeGlyph, which fits a taller glyph into a shorter cell. completeFont marks every glyph
 * with its code and a font tag, so rowsOf(code, tag) shows which font supplied a result. Tests
 * then edit a font's code point lists through entryOf, taking a glyph away or making one glyph
 * stand for several characters, and check both the rows and the origin string that records where
 * each glyph came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fontgen/Cp437Glyphs.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

using Rows = std::vector<std::uint8_t>;

// An 8-row font with a glyph of its own for every code page 437 character but code 0: glyph
// rows {code, tag, 0, ...}, so that every glyph shows which font and character it came from.
NamedFont completeFont(std::uint8_t tag, int height = 8) {
  // The name "font" plus the tag is what origin strings report, as in "from font1".
  NamedFont named{"font" + std::to_string(tag), {}};
  named.font.width = 8;
  named.font.height = height;
  // Starting at 1 leaves code 0 without a glyph, so glyph index is always code minus 1 here.
  for (int code = 1; code < 256; ++code) {
    Rows rows(static_cast<std::size_t>(height), 0);
    rows[0] = static_cast<std::uint8_t>(code);
    rows[1] = tag;
    named.font.glyphs.push_back(rows);
    // Each glyph lists exactly one code point: the Unicode character cp437ToUnicode gives for its
    // code.
    named.font.codePoints.push_back({cp437ToUnicode(static_cast<std::uint8_t>(code))});
  }
  return named;
}

// Returns, for editing, the code point list of the glyph that maps the code's character; the font
// must still list that character when this is called, since glyphOf's result is dereferenced
// directly.
std::vector<char32_t>& entryOf(NamedFont& named, std::uint8_t code) {
  return named.font.codePoints[*named.font.glyphOf(cp437ToUnicode(code))];
}

// Expected rows of a glyph from an 8-row completeFont: code on row 0, tag on row 1, blank below.
Rows rowsOf(std::uint8_t code, std::uint8_t tag) {
  return {code, tag, 0, 0, 0, 0, 0, 0};
}

TEST(ChooseCp437GlyphsTest, TakesTheFirstFontsGlyphsAndLeavesCodeZeroBlank) {
  std::vector<NamedFont> fonts{completeFont(1), completeFont(2)};
  // An all-ink glyph listed for U+0000 in the first font; code 0 must still come out blank.
  fonts[0].font.glyphs.push_back({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  fonts[0].font.codePoints.push_back({U'\0'});
  const Cp437GlyphSet glyphs = chooseCp437Glyphs(fonts, 8, nullptr);
  EXPECT_EQ(glyphs[0].rows, Rows(8, 0));
  EXPECT_EQ(glyphs['A'].rows, rowsOf('A', 1));
  EXPECT_EQ(glyphs[0x84].rows, rowsOf(0x84, 1));
  // 0x84 is U+00E4 in code page 437; the origin names the code point and the font's name.
  EXPECT_EQ(glyphs[0x84].origin, "U+00E4 from font1");
}

TEST(ChooseCp437GlyphsTest, GlyphStandingForSeveralCharactersGivesWayToOwnGlyphs) {
  std::vector<NamedFont> fonts{completeFont(1), completeFont(2)};
  // Like Uni2: the double line listed under the single line's glyph.
  entryOf(fonts[0], 0xCD).clear();
  entryOf(fonts[0], 0xC4).push_back(cp437ToUnicode(0xCD));
  const Cp437GlyphSet glyphs = chooseCp437Glyphs(fonts, 8, nullptr);
  // The first font no longer has an own glyph for 0xCD, and its 0xC4 glyph now stands for two
  // characters, so both codes come from the second font; untouched 0xC5 still comes from the
  // first.
  EXPECT_EQ(glyphs[0xCD].rows, rowsOf(0xCD, 2));
  EXPECT_EQ(glyphs[0xC4].rows, rowsOf(0xC4, 2));
  EXPECT_EQ(glyphs[0xC5].rows, rowsOf(0xC5, 1));
}

TEST(ChooseCp437GlyphsTest, SharedGlyphServesWhenNoFontHasAnOwnOne) {
  std::vector<NamedFont> fonts{completeFont(1), completeFont(2)};
  for (NamedFont& named : fonts) {
    // In every font the character of 0xFF loses its glyph and is listed under the space glyph
    // instead.
    entryOf(named, 0xFF).clear();
    entryOf(named, 0x20).push_back(U'\u00A0');
  }
  const Cp437GlyphSet glyphs = chooseCp437Glyphs(fonts, 8, nullptr);
  // With no font owning a glyph for 0xFF, the first font's shared space glyph serves both 0x20 and
  // 0xFF.
  EXPECT_EQ(glyphs[0x20].rows, rowsOf(0x20, 1));
  EXPECT_EQ(glyphs[0xFF].rows, rowsOf(0x20, 1));
}

TEST(ChooseCp437GlyphsTest, PointerTriangleFoundUnderTheBlackTriangle) {
  std::vector<NamedFont> fonts{completeFont(1), completeFont(2)};
  // The first font draws the black triangle with its arrow; the second has a triangle.
  entryOf(fonts[0], 0x10).clear();
  // The second font's 0x10 glyph now lists only U+25B6, so it is found under that character, and
  // it wins over the first font's arrow glyph, which stands for two characters.
  entryOf(fonts[0], 0x1A).push_back(U'\u25B6');
  entryOf(fonts[1], 0x10) = {U'\u25B6'};
  const Cp437GlyphSet glyphs = chooseCp437Glyphs(fonts, 8, nullptr);
  EXPECT_EQ(glyphs[0x10].rows, rowsOf(0x10, 2));
  EXPECT_EQ(glyphs[0x10].origin, "U+25B6 from font2");
}

TEST(ChooseCp437GlyphsTest, MissingCharactersAreNamed) {
  std::vector<NamedFont> fonts{completeFont(1)};
  entryOf(fonts[0], 0x01).clear();
  entryOf(fonts[0], 0x9E).clear();
  // try and catch instead of EXPECT_THROW, so the message can be inspected.
  try {
    (void)chooseCp437Glyphs(fonts, 8, nullptr);
    FAIL() << "no error";
  } catch (const FontError& error) {
    // Each missing code is written as its hex code with its code point in parentheses,
    // space-separated and in code order.
    EXPECT_NE(std::string(error.what()).find("0x01 (U+263A) 0x9E (U+20A7)"), std::string::npos)
        << error.what();
  }
}

TEST(ChooseCp437GlyphsTest, MissingOrWrongGlyphsAreSqueezedFromTheTallerFont) {
  // Taller glyphs: capitals end on row 11; the smiling face is one bar on row 11.
  Cp437GlyphSet taller;
  // Every taller glyph starts as 16 blank rows; only the rows set below carry ink.
  for (auto& glyph : taller) {
    glyph.rows = Rows(16, 0);
  }
  taller['H'].rows[2] = 0x66;
  taller['H'].rows[11] = 0x66;
  taller[0x01].rows[11] = 0x3C;
  taller[0xE0].rows[11] = 0x42;
  std::vector<NamedFont> fonts{completeFont(1)};
  // The first font loses 0x01, so it can only come from the taller set.
  entryOf(fonts[0], 0x01).clear();
  // 0xE0 is named as wrong, so its taller glyph replaces the first font's own one.
  const std::uint8_t wrong[] = {0xE0};

  // The taller set is passed by pointer; every other call passes nullptr for none.
  const Cp437GlyphSet glyphs = chooseCp437Glyphs(fonts, 8, &taller, wrong);

  // Capitals of the 8-row font end on row 1 (rows {code, tag, 0...}).
  EXPECT_EQ(glyphs[0x01].rows, (Rows{0, 0x3C, 0, 0, 0, 0, 0, 0}));
  // The bar on tall row 11 lands on row 1, where the 8-row font's capitals end.
  EXPECT_EQ(glyphs[0xE0].rows, (Rows{0, 0x42, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(glyphs[0x01].origin, "U+263A squeezed from the 16-row glyph");
  // 0xE1 is neither missing nor listed as wrong, so it stays the first font's glyph.
  EXPECT_EQ(glyphs[0xE1].rows, rowsOf(0xE1, 1));
}

TEST(ChooseCp437GlyphsTest, RejectsFontsOfAnotherSize) {
  const std::vector<NamedFont> fonts{completeFont(1, 16)};
  // A complete font of 16 rows cannot serve an 8-row request.
  EXPECT_THROW((void)chooseCp437Glyphs(fonts, 8, nullptr), FontError);
  // An empty font list is refused as well.
  EXPECT_THROW((void)chooseCp437Glyphs({}, 8, nullptr), FontError);
}

struct SqueezeCase {
  const char* name;
  Rows tall;      // 16 rows, capitals ending on row 11
  Rows expected;  // 8 rows, capitals ending on row 6
};

// Copies ink into a blank 16-row glyph starting at firstRow; firstRow plus the ink's size must not
// exceed 16.
Rows tallRows(int firstRow, Rows ink) {
  Rows rows(16, 0);
  std::copy(ink.begin(), ink.end(), rows.begin() + firstRow);
  return rows;
}

// Names each instance after its name field.
std::string squeezeCaseName(const testing::TestParamInfo<SqueezeCase>& info) {
  return info.param.name;
}

class SqueezeGlyphTest : public testing::TestWithParam<SqueezeCase> {};

TEST_P(SqueezeGlyphTest, FitsTheInkAboveTheSmallerBaseline) {
  // Tall capitals end on row 11; the result has 8 rows with capitals ending on row 6.
  EXPECT_EQ(squeezeGlyph(GetParam().tall, 11, 8, 6), GetParam().expected);
}

// Seven ink rows keep their pattern; ten rows of 0x18 drop repeats down to seven; when all rows
// differ, 0x01 merges into its neighbour 0x03; three rows below the tall baseline end on the
// cell's last row.
INSTANTIATE_TEST_SUITE_P(Table, SqueezeGlyphTest,
                         testing::Values(SqueezeCase{"ThreeBarsFitAsTheyAre",
                                                     tallRows(4, {0xFE, 0, 0, 0xFE, 0, 0, 0xFE}),
                                                     {0xFE, 0, 0, 0xFE, 0, 0, 0xFE, 0}},
                                         SqueezeCase{"HalfTheDistanceToTheBaseline",
                                                     tallRows(5, {0x76, 0xDB, 0xDB, 0x6E}),
                                                     {0, 0, 0x76, 0xDB, 0xDB, 0x6E, 0, 0}},
                                         SqueezeCase{"RepeatedRowsGoFirst",
                                                     tallRows(2, Rows(10, 0x18)),
                                                     {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0}},
                                         SqueezeCase{"MostAlikeNeighboursMerge",
                                                     tallRows(4, {0xFF, 0x01, 0x03, 0x07, 0x0F,
                                                                  0x1F, 0x3F, 0x7F}),
                                                     {0xFF, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0}},
                                         SqueezeCase{"DescenderStaysInTheCell",
                                                     tallRows(12, {0x0C, 0x0C, 0x78}),
                                                     {0, 0, 0, 0, 0, 0x0C, 0x0C, 0x78}},
                                         SqueezeCase{"BlankStaysBlank", Rows(16, 0), Rows(8, 0)}),
                         squeezeCaseName);

}  // namespace
}  // namespace duomaze
