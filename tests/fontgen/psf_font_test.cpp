#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontgen/GzipFile.h"
#include "fontgen/PsfFont.h"

namespace duomaze {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append16(Bytes& bytes, unsigned value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append32(Bytes& bytes, unsigned value) {
  append16(bytes, value & 0xFFFF);
  append16(bytes, value >> 16);
}

void appendText(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// A PSF1 font of 256 two-row glyphs; glyph g has the rows g and 255 - g. Glyph 65 lists A and
// Greek capital alpha, then a sequence A + combining acute; glyph 1 lists the smiling face;
// every other glyph lists nothing.
Bytes psf1Font(std::uint8_t mode = 0x02) {
  Bytes bytes{0x36, 0x04, mode, 2};
  const int count = (mode & 0x01) != 0 ? 512 : 256;
  for (int g = 0; g < count; ++g) {
    bytes.push_back(static_cast<std::uint8_t>(g));
    bytes.push_back(static_cast<std::uint8_t>(255 - g % 256));
  }
  for (int g = 0; g < count; ++g) {
    if (g == 65) {
      for (const unsigned value : {0x0041U, 0x0391U, 0xFFFEU, 0x0041U, 0x0301U}) {
        append16(bytes, value);
      }
    } else if (g == 1) {
      append16(bytes, 0x263A);
    }
    append16(bytes, 0xFFFF);
  }
  return bytes;
}

// A PSF2 font of three 8x3 glyphs with a header padded to 36 bytes; the table lists a blank for
// glyph 0, "é" and "ä" for glyph 1 and the smiling face (then a sequence) for glyph 2.
Bytes psf2Font() {
  Bytes bytes{0x72, 0xB5, 0x4A, 0x86};
  for (const unsigned field : {0U, 36U, 1U, 3U, 3U, 3U, 8U}) {
    append32(bytes, field);
  }
  append32(bytes, 0xDEADBEEF);  // header padding
  for (const int row : {0x00, 0x00, 0x00, 0x18, 0x3C, 0x18, 0x7E, 0x81, 0x7E}) {
    bytes.push_back(static_cast<std::uint8_t>(row));
  }
  appendText(bytes, " \xFF");
  appendText(bytes, "\xC3\xA9\xC3\xA4\xFF");
  appendText(bytes, "\xE2\x98\xBA\xFE\xE2\x98\xBA\xCC\x81\xFF");
  return bytes;
}

TEST(PsfFontTest, ReadsPsf1GlyphsAndTable) {
  const PsfFont font = parsePsf(psf1Font());
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 2);
  ASSERT_EQ(font.glyphs.size(), 256U);
  EXPECT_EQ(font.glyphs[65], (std::vector<std::uint8_t>{65, 190}));
  EXPECT_EQ(font.glyphOf(U'A'), 65U);
  EXPECT_EQ(font.glyphOf(U'\u0391'), 65U);
  EXPECT_EQ(font.glyphOf(U'\u263A'), 1U);
  EXPECT_EQ(font.glyphOf(U'\u0301'), std::nullopt);  // only inside a sequence
  EXPECT_EQ(font.glyphOf(U'B'), std::nullopt);
}

TEST(PsfFontTest, ReadsPsf1With512Glyphs) {
  const PsfFont font = parsePsf(psf1Font(0x03));
  ASSERT_EQ(font.glyphs.size(), 512U);
  EXPECT_EQ(font.glyphs[300], (std::vector<std::uint8_t>{44, 211}));
  EXPECT_EQ(font.glyphOf(U'A'), 65U);
}

TEST(PsfFontTest, ReadsPsf2GlyphsAndUtf8Table) {
  const PsfFont font = parsePsf(psf2Font());
  EXPECT_EQ(font.width, 8);
  EXPECT_EQ(font.height, 3);
  ASSERT_EQ(font.glyphs.size(), 3U);
  EXPECT_EQ(font.glyphs[1], (std::vector<std::uint8_t>{0x18, 0x3C, 0x18}));
  EXPECT_EQ(font.glyphOf(U' '), 0U);
  EXPECT_EQ(font.glyphOf(U'\u00E9'), 1U);
  EXPECT_EQ(font.glyphOf(U'\u00E4'), 1U);
  EXPECT_EQ(font.glyphOf(U'\u263A'), 2U);
  EXPECT_EQ(font.glyphOf(U'\u0301'), std::nullopt);
}

TEST(PsfFontTest, RejectsWhatItCannotUse) {
  Bytes truncated = psf2Font();
  truncated.pop_back();
  Bytes noTable = psf1Font();
  noTable[2] = 0x00;
  Bytes psf2NoTable = psf2Font();
  psf2NoTable[12] = 0;  // flags
  Bytes inconsistent = psf2Font();
  inconsistent[20] = 4;  // bytes per glyph
  Bytes badUtf8 = psf2Font();
  badUtf8[badUtf8.size() - 10] = 0x80;  // lead byte of the smiling face
  for (const Bytes& bytes :
       {truncated, noTable, psf2NoTable, inconsistent, badUtf8, Bytes{'P', 'K', 3, 4}, Bytes{}}) {
    EXPECT_THROW((void)parsePsf(bytes), FontError);
  }
}

TEST(GzipFileTest, ReadsAPlainFileAsItIs) {
  const auto path = std::filesystem::temp_directory_path() / "duomaze_fontgen_plain.psf";
  const Bytes bytes = psf2Font();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_EQ(readPossiblyGzippedFile(path), bytes);
  std::filesystem::remove(path);
  EXPECT_THROW((void)readPossiblyGzippedFile(path), FontError);
}

TEST(GzipFileTest, UnpacksTheDebianConsoleFont) {
  const PsfFont font = parsePsf(
      readPossiblyGzippedFile(std::string(DUOMAZE_CONSOLE_FONT_DIR) + "/Uni2-VGA8.psf.gz"));
  EXPECT_EQ(font.height, 8);
  EXPECT_EQ(font.glyphs.size(), 512U);
  EXPECT_TRUE(font.glyphOf(U'A'));
}

}  // namespace
}  // namespace duomaze
