/*
 * Tests the PCX encoder by inspecting its bytes directly (header fields, palette scaling, per-row
 * run-length packets) and by round trips in which writePcx saves a file that the fixture's show()
 * draws through the game decoder. Every check of encodePcx output relies on the layout of a
 * 128-byte header, then packet data, then a marker byte and 768 palette bytes. Header words are
 * read little-endian.
 */
#include <gtest/gtest.h>

#include <random>

#include "PictureFixture.h"
#include "pictures/PcxWriter.h"

namespace duomaze::testing_pictures {
namespace {

IndexedFrame pictureOf(int width, int height, std::uint8_t colour = 5) {
  return {width,
          height,
          std::vector<std::uint8_t>(
              static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour),
          {}};
}

// Little-endian 16-bit header field, low byte first.
int word(const Bytes& bytes, std::size_t offset) {
  return bytes[offset] + 256 * bytes[offset + 1];
}

// Drops the 128-byte header and the 769-byte tail (marker plus palette), leaving only the packets.
Bytes pixelData(const Bytes& file) {
  return {file.begin() + 128, file.end() - 769};
}

TEST(PcxWriter, HeaderDescribesAnEightBitSinglePlanePictureWithEvenScanlines) {
  const Bytes file = encodePcx(pictureOf(37, 23), {10, 20});
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[1], 5);
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[3], 8);
  EXPECT_EQ(word(file, 4), 10);
  EXPECT_EQ(word(file, 6), 20);
  // A 37 by 23 picture placed at (10, 20) gives xmax 10 + 37 - 1 = 46 and ymax 20 + 23 - 1 = 42.
  EXPECT_EQ(word(file, 8), 46);
  EXPECT_EQ(word(file, 10), 42);
  EXPECT_EQ(file[65], 1);
  // Bytes per line is the width rounded up to even, so 37 becomes 38.
  EXPECT_EQ(word(file, 66), 38);
  EXPECT_EQ(file[file.size() - 769], 12);
}

TEST(PcxWriter, PaletteIsStoredInEightBitsWhoseTopSixAreTheEntry) {
  IndexedFrame picture = pictureOf(2, 1);
  for (std::size_t i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i % 64);
    picture.palette[i] = {v, static_cast<std::uint8_t>(63 - v), static_cast<std::uint8_t>(i / 4)};
  }
  const Bytes file = encodePcx(picture);
  const std::size_t palette = file.size() - 768;
  // Entry 63's red and entry 0's green are both 63 and are stored as 255, not 252. Red 0 stays 0.
  // The loop below checks only the top six bits.
  EXPECT_EQ(file[palette + 189], 255);  // entry 63, red
  EXPECT_EQ(file[palette + 1], 255);
  EXPECT_EQ(file[palette + 0], 0);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(file[palette + 3 * i] / 4, picture.palette[i].red) << i;
    EXPECT_EQ(file[palette + 3 * i + 1] / 4, picture.palette[i].green) << i;
    EXPECT_EQ(file[palette + 3 * i + 2] / 4, picture.palette[i].blue) << i;
  }
}

struct ScanlineCase {
  const char* what;
  int width;
  std::vector<std::uint8_t> row;
  Bytes encoded;
};

class Scanlines : public ::testing::TestWithParam<ScanlineCase> {};

// Two identical rows must encode as the same packets twice, which shows that no run crosses from
// one row into the next.
TEST_P(Scanlines, AreRunLengthEncodedOnTheirOwn) {
  IndexedFrame picture = pictureOf(GetParam().width, 2);
  std::copy(GetParam().row.begin(), GetParam().row.end(), picture.pixels.begin());
  std::copy(GetParam().row.begin(), GetParam().row.end(),
            picture.pixels.begin() + GetParam().width);
  Bytes twice = GetParam().encoded;
  twice.insert(twice.end(), GetParam().encoded.begin(), GetParam().encoded.end());
  EXPECT_EQ(pixelData(encodePcx(picture)), twice) << GetParam().what;
}

std::vector<std::uint8_t> same(int count, std::uint8_t colour) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(count), colour);
}

// For the 130-pixel row, 63 + 63 + 4 = 130, so the packets are 0xC0 + 63 twice and then 0xC0 + 4.
// With width 3, the row is padded to 4 with a 0 byte, which can extend a trailing run of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Scanlines,
    ::testing::Values(
        ScanlineCase{"singles", 4, {1, 2, 3, 4}, {1, 2, 3, 4}},
        ScanlineCase{"colour 192 and up need a run of one", 2, {192, 255}, {0xC1, 192, 0xC1, 255}},
        ScanlineCase{"runs stop at 63", 130, same(130, 7), {0xFF, 7, 0xFF, 7, 0xC4, 7}},
        ScanlineCase{"odd width gets a pad byte", 3, {9, 9, 9}, {0xC3, 9, 0}},
        ScanlineCase{"pad byte joins a run of 0", 3, {9, 0, 0}, {9, 0xC3, 0}}),
    [](const ::testing::TestParamInfo<ScanlineCase>& param) {
      // Names use the index because the descriptions contain spaces, which parameter names cannot
      // hold.
      return "case" + std::to_string(param.index);
    });

class WriterRoundTrip : public PictureTest {};

// Palette values are reduced modulo 64 so that they fit six bits and can compare equal after the
// round trip.
TEST_F(WriterRoundTrip, FullScreenPictureComesBackThroughTheGameDecoder) {
  std::mt19937 random(7);
  IndexedFrame picture = pictureOf(320, 200, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Mostly runs, with noise, so both packet kinds occur in every row.
      const int colour =
          (x / 17 + y / 9) % 7 == 0 ? static_cast<int>(random() % 256) : (x / 40 + y) % 256;
      picture.at(x, y) = static_cast<std::uint8_t>(colour);
    }
  }
  for (std::size_t i = 0; i < 256; ++i) {
    picture.palette[i] = {static_cast<std::uint8_t>(random() % 64),
                          static_cast<std::uint8_t>(i % 64),
                          static_cast<std::uint8_t>(random() % 64)};
  }
  ASSERT_EQ(writePcx(folder_.path() / "VICTORY.PCX", picture), "");
  show("victory.pcx");
  EXPECT_EQ(frame().pixels, picture.pixels);
  EXPECT_EQ(frame().palette, picture.palette);
}

TEST_F(WriterRoundTrip, PlacedPictureLandsAtItsPlace) {
  IndexedFrame picture = pictureOf(10, 10, 0);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    // Values 1 to 100 are all distinct and nonzero, so any misplaced pixel changes the comparison.
    picture.pixels[i] = static_cast<std::uint8_t>(i + 1);
  }
  ASSERT_EQ(writePcx(folder_.path() / "PIC.PCX", picture, {10, 20}), "");
  show("pic");
  EXPECT_EQ(paintedPixels(), 100);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      ASSERT_EQ(pixel(10 + x, 20 + y), picture.at(x, y));
    }
  }
}

TEST_F(WriterRoundTrip, OddWidthPadBytesBecomePixelsOfTheNextRow) {
  // The game decoder counts rows by the window, not by the scanline length, so the pad byte
  // of row 0 is drawn at the start of row 1 and the last pixel of row 1 is never reached.
  IndexedFrame picture = pictureOf(3, 2);
  // Encoded rows are 1 2 3 0 and 4 5 6 0. The decoder's 3-wide window reads them as 1 2 3 then 0 4
  // 5, and byte 6 is never reached.
  picture.pixels = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(writePcx(folder_.path() / "PIC.PCX", picture), "");
  show("pic");
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(2, 0), 3);
  EXPECT_EQ(pixel(0, 1), 0);
  EXPECT_EQ(pixel(1, 1), 4);
  EXPECT_EQ(pixel(2, 1), 5);
  EXPECT_EQ(paintedPixels(), 5);
}

}  // namespace
}  // namespace duomaze::testing_pictures
