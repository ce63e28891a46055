#include <gtest/gtest.h>

#include <cctype>

#include "PictureFixture.h"
#include "screen/DefaultPalettes.h"
#include "screen/RuntimeError.h"

namespace duomaze::testing_pictures {
namespace {

// Test names from a case's description.
struct NameFromWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    std::string name;
    for (const char c : std::string(param.param.what)) {
      name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
  }
};

// One full row of colour 7 in a 320x1 window: the mark of "this file was drawn".
Bytes markedPicture(std::uint8_t colour) {
  Bytes data;
  for (int i = 0; i < 5; ++i) {
    data.insert(data.end(), {0xC0 + 64 - 1, colour});
  }
  data.insert(data.end(), {0xC0 + 5, colour});
  return pcxFile({0, 0, 319, 0}, data);
}

struct NameCase {
  const char* given;
  const char* opened;  // the name drawPcx leaves in its argument
  const char* onDisk;  // the file that must be drawn
  const char* decoy;   // a file that must not be drawn
};

class PictureName : public PictureTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PictureName, IsUpperCasedAndGetsTheExtensionOnlyWhenItHasNone) {
  const NameCase& c = GetParam();
  write(c.onDisk, markedPicture(7));
  write(c.decoy, markedPicture(9));
  setScreenMode(services_, ScreenMode::Mode320x200x256);
  std::string name = c.given;
  drawPcx(services_, decoder_, name);
  EXPECT_EQ(name, c.opened);
  EXPECT_EQ(pixel(0, 0), 7);
  EXPECT_EQ(pixel(319, 0), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureName,
    ::testing::Values(NameCase{"lost.pcx", "LOST.PCX", "lost.pcx", "lost.pcx.PCX"},
                      NameCase{"victory", "VICTORY.PCX", "VICTORY.PCX", "victory"},
                      NameCase{"pic.pcx.bak", "PIC.PCX.BAK", "PIC.PCX.BAK", "PIC.PCX.BAK.PCX"},
                      NameCase{"Sub.Pcx", "SUB.PCX", "sub.pcx", "Sub.Pcx.PCX"}));

TEST_F(PictureTest, ShowPictureLeavesTheCallersNameAlone) {
  write("lost.pcx", markedPicture(7));
  const std::string name = "lost.pcx";
  showPicture(services_, decoder_, name);
  EXPECT_EQ(name, "lost.pcx");
  EXPECT_EQ(pixel(0, 0), 7);
}

// A picture that fails a check leaves the screen of the mode switch: colour 0 everywhere and
// the mode's default palette.
struct RefusedCase {
  const char* what;
  Bytes file;
};

class RefusedPicture : public PictureTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPicture, IsNotDrawnAndKeepsTheDefaultPalette) {
  write("PIC.PCX", GetParam().file);
  show("pic");
  EXPECT_EQ(paintedPixels(), 0);
  EXPECT_EQ(frame().palette, defaultVgaPalette256());
  EXPECT_FALSE(services_.files.isOpen(1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedPicture,
    ::testing::Values(
        RefusedCase{"empty", {}},
        // Eleven header bytes: the twelfth reads as a blank, so ymax is 8192.
        RefusedCase{"eleven bytes", {10, 5, 1, 8, 0, 0, 0, 0, 0, 0, 0}},
        RefusedCase{"version 4", pcxFile({0, 0, 9, 9}, {1, 2, 3}, distinctPalette(), 12, 4)},
        RefusedCase{"version 0", pcxFile({0, 0, 9, 9}, {1, 2, 3}, distinctPalette(), 12, 0)},
        RefusedCase{"xmax 320", pcxFile({0, 0, 320, 9}, {1, 2, 3})},
        RefusedCase{"ymax 200", pcxFile({0, 0, 9, 200}, {1, 2, 3})},
        RefusedCase{"xmin -1", pcxFile({-1, 0, 9, 9}, {1, 2, 3})},
        RefusedCase{"ymin -1", pcxFile({0, -1, 9, 9}, {1, 2, 3})},
        RefusedCase{"ymin 32768 reads as -32768", pcxFile({0, 0x8000, 9, 9}, {1, 2, 3})},
        RefusedCase{"palette marker 10", pcxFile({0, 0, 9, 9}, {1, 2, 3}, distinctPalette(), 10)}),
    NameFromWhat());

TEST_F(PictureTest, MissingPictureDrawsNothing) {
  show("lost.pcx");
  EXPECT_EQ(paintedPixels(), 0);
  EXPECT_EQ(frame().palette, defaultVgaPalette256());
  EXPECT_FALSE(services_.files.isOpen(1));
}

TEST_F(PictureTest, WindowAtTheLowerRightCornerIsAccepted) {
  write("PIC.PCX", pcxFile({319, 199, 319, 199}, {7}));
  show("pic");
  EXPECT_EQ(pixel(319, 199), 7);
  EXPECT_EQ(paintedPixels(), 1);
}

TEST_F(PictureTest, FullScreenWindowCoversTheScreen) {
  Bytes data;
  for (int y = 0; y < 200; ++y) {
    for (int part = 0; part < 5; ++part) {
      data.insert(data.end(), {0xC0 + 63, static_cast<std::uint8_t>(1 + y % 100)});
    }
    data.insert(data.end(), {0xC0 + 5, static_cast<std::uint8_t>(1 + y % 100)});
  }
  write("PIC.PCX", pcxFile({0, 0, 319, 199}, data));
  show("pic");
  EXPECT_EQ(paintedPixels(), 320 * 200);
  EXPECT_EQ(pixel(0, 0), 1);
  EXPECT_EQ(pixel(319, 199), 100);
  EXPECT_EQ(pixel(5, 150), 51);
}

TEST_F(PictureTest, PaletteComponentsKeepTheirTopSixBits) {
  std::array<std::uint8_t, 768> palette = distinctPalette();
  palette[0] = 0;
  palette[1] = 3;
  palette[2] = 4;
  palette[3] = 255;
  write("PIC.PCX", pcxFile({0, 0, 0, 0}, {0}, palette));
  show("pic");
  EXPECT_EQ(frame().palette[0], (PaletteEntry{0, 0, 1}));
  EXPECT_EQ(frame().palette[1].red, 63);
  // Entries in file order, red, green, blue.
  for (std::size_t i = 2; i < 256; ++i) {
    EXPECT_EQ(frame().palette[i], (PaletteEntry{static_cast<std::uint8_t>(i / 4),
                                                static_cast<std::uint8_t>((255 - i) / 4),
                                                static_cast<std::uint8_t>(i / 8)}))
        << "entry " << i;
  }
}

struct PacketCase {
  const char* what;
  Bytes data;
  std::vector<int> row;  // the first pixels of row 0
};

class Packets : public PictureTest, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(Packets, DecodeToPoints) {
  write("PIC.PCX", pcxFile({0, 0, 319, 0}, GetParam().data));
  show("pic");
  for (std::size_t x = 0; x < GetParam().row.size(); ++x) {
    EXPECT_EQ(pixel(static_cast<int>(x), 0), GetParam().row[x]) << "column " << x;
  }
}

std::vector<int> repeated(int count, int colour, std::vector<int> after) {
  std::vector<int> row(static_cast<std::size_t>(count), colour);
  row.insert(row.end(), after.begin(), after.end());
  return row;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Packets,
    ::testing::Values(PacketCase{"below the run marker", {191, 5}, {191, 5}},
                      PacketCase{"run of one", {193, 7, 5}, {7, 5}},
                      PacketCase{"run of 63", {255, 0, 5}, repeated(63, 0, {5})},
                      PacketCase{"run of 63 in 200", {255, 200, 5}, repeated(63, 200, {5})},
                      PacketCase{"run of 0 eats its colour", {192, 9, 4, 5}, {4, 5}},
                      PacketCase{"runs in a row", {0xC3, 1, 0xC2, 250, 3}, {1, 1, 1, 250, 250, 3}}),
    NameFromWhat());

TEST_F(PictureTest, RunContinuesOnTheNextRowAtXmin) {
  // Rows 100..109 wide; seven points, then a run of five from column 107.
  write("PIC.PCX", pcxFile({100, 50, 109, 52}, {1, 1, 1, 1, 1, 1, 1, 0xC5, 3, 4}));
  show("pic");
  EXPECT_EQ(pixel(106, 50), 1);
  EXPECT_EQ(pixel(107, 50), 3);
  EXPECT_EQ(pixel(109, 50), 3);
  EXPECT_EQ(pixel(100, 51), 3);
  EXPECT_EQ(pixel(101, 51), 3);
  EXPECT_EQ(pixel(102, 51), 4);
  EXPECT_EQ(pixel(110, 50), 0);
  EXPECT_EQ(pixel(99, 51), 0);
}

TEST_F(PictureTest, SmallWindowDrawsOnlyItsSquare) {
  Bytes data;
  for (int row = 0; row < 10; ++row) {
    data.insert(data.end(), {0xC0 + 10, static_cast<std::uint8_t>(row + 1)});
  }
  write("PIC.PCX", pcxFile({10, 20, 19, 29}, data));
  show("pic");
  EXPECT_EQ(paintedPixels(), 100);
  for (int y = 20; y < 30; ++y) {
    for (int x = 10; x < 20; ++x) {
      ASSERT_EQ(pixel(x, y), y - 19) << x << "," << y;
    }
  }
  EXPECT_EQ(frame().palette[0], (PaletteEntry{0, 63, 0}));  // the picture's own entry 0
}

TEST_F(PictureTest, ShortDataReadsOnIntoThePaletteAndThenBlanks) {
  // No pixel data at all: the marker, the 768 palette bytes (all below 192, one point each)
  // and then blanks fill three rows of 320.
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = static_cast<std::uint8_t>(i % 191);
  }
  write("PIC.PCX", pcxFile({0, 0, 319, 2}, {}, palette));
  show("pic");
  EXPECT_EQ(pixel(0, 0), 12);
  for (int point = 1; point <= 768; ++point) {
    ASSERT_EQ(pixel(point % 320, point / 320), (point - 1) % 191) << "point " << point;
  }
  for (int x = 129; x < 320; ++x) {
    ASSERT_EQ(pixel(x, 2), 32) << "column " << x;
  }
  EXPECT_EQ(pixel(0, 3), 0);
}

TEST_F(PictureTest, LastRunSpillsOntoTheRowBelowTheWindow) {
  write("PIC.PCX", pcxFile({0, 0, 9, 1}, {0xC0 + 18, 5, 0xC0 + 5, 6, 7}));
  show("pic");
  EXPECT_EQ(pixel(7, 1), 5);
  EXPECT_EQ(pixel(8, 1), 6);
  EXPECT_EQ(pixel(9, 1), 6);
  EXPECT_EQ(pixel(0, 2), 6);
  EXPECT_EQ(pixel(2, 2), 6);
  EXPECT_EQ(pixel(3, 2), 0);  // no further packet: the 7 is never read
  EXPECT_EQ(paintedPixels(), 23);
}

TEST_F(PictureTest, SpillBelowTheScreenIsNotDrawnButMovesThePen) {
  write("PIC.PCX", pcxFile({310, 199, 319, 199}, {0xC0 + 8, 1, 0xC0 + 5, 2}));
  show("pic");
  EXPECT_EQ(pixel(317, 199), 1);
  EXPECT_EQ(pixel(319, 199), 2);
  EXPECT_EQ(paintedPixels(), 10);
  EXPECT_EQ(services_.screen.pen, (Pen{312, 200}));
  EXPECT_EQ(services_.screen.drawStringColour, 2);
}

TEST_F(PictureTest, WindowWithYmaxAboveYminLoadsThePaletteOnly) {
  write("PIC.PCX", pcxFile({0, 10, 9, 9}, {0xC0 + 10, 5}));
  show("pic");
  EXPECT_EQ(paintedPixels(), 0);
  EXPECT_EQ(frame().palette[1], (PaletteEntry{0, 63, 0}));
}

TEST_F(PictureTest, FileTooShortForItsPaletteIsErrorSixtyThree) {
  Bytes file = pcxHeader({0, 0, 9, 9});
  file.resize(768, 1);
  write("PIC.PCX", file);
  try {
    show("pic");
    FAIL() << "expected error 63";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), 63);
  }
  EXPECT_FALSE(services_.files.isOpen(1));
  EXPECT_EQ(paintedPixels(), 0);
}

TEST_F(PictureTest, PaletteIsSetBeforeAnyPixel) {
  // In the 16-colour mode entry 16 is out of range: the palette stops the picture there, and
  // by then no pixel may have been drawn while entries 0 to 15 must have been set in order.
  write("PIC.PCX", pcxFile({0, 0, 9, 0}, {0xC0 + 10, 1}));
  setScreenMode(services_, ScreenMode::Mode640x480x16);
  std::string name = "pic";
  try {
    drawPcx(services_, decoder_, name);
    FAIL() << "expected error 5";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), 5);
  }
  EXPECT_EQ(paintedPixels(), 0);
  EXPECT_EQ(frame().palette[15], (PaletteEntry{3, 60, 1}));
  EXPECT_FALSE(services_.files.isOpen(1));
}

TEST_F(PictureTest, ChannelOneIsFreeAgainAfterAPicture) {
  write("PIC.PCX", pcxFile({0, 0, 0, 0}, {4}));
  show("pic");
  EXPECT_FALSE(services_.files.isOpen(1));
  EXPECT_EQ(services_.files.openBinaryFile("PIC.PCX", 1), OpenResult::Opened);
}

TEST_F(PictureTest, BlockBufferCarriesOverToTheNextPicture) {
  // The first picture takes one byte of its first block; the second picture's first points
  // come from the rest of that block: the first file's marker and palette.
  std::array<std::uint8_t, 768> palette = distinctPalette();
  palette[0] = 77;
  palette[1] = 88;
  write("ONE.PCX", pcxFile({0, 0, 0, 0}, {4}, palette));
  write("TWO.PCX", pcxFile({0, 0, 2, 0}, {8, 8, 8}));
  show("one");
  ASSERT_EQ(pixel(0, 0), 4);
  std::string second = "two";
  drawPcx(services_, decoder_, second);
  EXPECT_EQ(pixel(0, 0), 12);
  EXPECT_EQ(pixel(1, 0), 77);  // palette byte 0 of the first file
  EXPECT_EQ(pixel(2, 0), 88);  // palette byte 1 of the first file

  PcxDecoderState fresh;
  drawPcx(services_, fresh, second);
  EXPECT_EQ(pixel(0, 0), 8);
}

}  // namespace
}  // namespace duomaze::testing_pictures
