#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "hosts/terminal/BlockPicture.h"
#include "hosts/terminal/FrameText.h"
#include "hosts/terminal/TerminalLayout.h"
#include "screen/DefaultPalettes.h"
#include "textmode/Font.h"

namespace duomaze {
namespace {

IndexedFrame playingScreen() {
  IndexedFrame frame;
  frame.width = 640;
  frame.height = 480;
  frame.pixels.assign(std::size_t{640} * 480, kFloorColour);
  frame.palette = defaultPalette16();
  return frame;
}

// Text as the graphics modes draw it: each glyph row over its paper.
void drawText(IndexedFrame& frame, int column, int row, std::string_view text, std::uint8_t ink,
              std::uint8_t paper) {
  const Font& font = font8x16();
  for (const char c : text) {
    for (int y = 0; y < 16; ++y) {
      const std::uint8_t bits = font.glyphRow(static_cast<std::uint8_t>(c), y);
      for (int x = 0; x < 8; ++x) {
        frame.at(column * 8 + x, row * 16 + y) = (bits & (0x80U >> x)) != 0 ? ink : paper;
      }
    }
    ++column;
  }
}

std::string rowText(const CellGrid& grid, int row, int from, int count) {
  std::string text;
  for (int column = from; column < from + count; ++column) {
    text.push_back(static_cast<char>(grid.at(column, row).glyph));
  }
  return text;
}

TEST(FrameText, ReadsTheHealthLinesBackInTheirColours) {
  IndexedFrame frame = playingScreen();
  drawText(frame, 0, 0, "Player 1 health:  42.5 ", 14, 0);
  drawText(frame, 0, 1, "Player 2 health: -1 ", 0, 14);
  const CellGrid grid = layoutFrame(frame);
  ASSERT_EQ(grid.columns, 91);
  ASSERT_EQ(grid.rows, 36);
  EXPECT_EQ(rowText(grid, 0, 0, 23), "Player 1 health:  42.5 ");
  EXPECT_EQ(rowText(grid, 1, 0, 20), "Player 2 health: -1 ");
  EXPECT_EQ(grid.at(0, 0), (TerminalCell{U'P', 0xFFFF55, 0x000000}));
  EXPECT_EQ(grid.at(0, 1), (TerminalCell{U'P', 0x000000, 0xFFFF55}));
  // Beyond the text, the floor.
  EXPECT_EQ(grid.at(40, 0), (TerminalCell{U' ', 0xAAAAAA, 0xAAAAAA}));
}

TEST(FrameText, InkAsThePaperShowsNothing) {
  IndexedFrame frame = playingScreen();
  drawText(frame, 0, 0, "Player", 0, 0);
  EXPECT_EQ(readTextCell(frame, 0, 0), (TerminalCell{U' ', 0, 0}));
  const CellGrid grid = layoutFrame(frame);
  EXPECT_EQ(rowText(grid, 0, 0, 6), "      ");
}

TEST(FrameText, ThreeColoursAreNoText) {
  IndexedFrame frame = playingScreen();
  drawText(frame, 0, 0, "A", 14, 0);
  frame.at(7, 15) = 4;
  EXPECT_EQ(readTextCell(frame, 0, 0).glyph, U' ');
}

// A message printed over the maze, as a run-time error's is, reads as text on the row that
// shows the middle of its line; a chance likeness of the maze to a few glyphs does not.
TEST(TerminalLayout, TextOverThePictureIsText) {
  for (const LayoutSize size : {LayoutSize::Full, LayoutSize::Compact}) {
    IndexedFrame frame = playingScreen();
    drawText(frame, 2, 4, "Datei nicht gefunden", 15, 0);
    drawText(frame, 2, 8, "a-b |", 15, 0);
    const CellGrid grid = layoutFrame(frame, size);
    // The line's middle, y = 72: full, block row 9 of 7 pixels from 3, character row 6 under
    // the two lines; compact, maze cell row 2, character row 4.
    const int row = size == LayoutSize::Full ? 6 : 4;
    EXPECT_EQ(rowText(grid, row, 2, 20), "Datei nicht gefunden");
    EXPECT_EQ(grid.at(2, row), (TerminalCell{U'D', 0xFFFFFF, 0x000000}));
    // Clear of the line's paper, the picture.
    EXPECT_EQ(grid.at(30, row), (TerminalCell{U' ', 0xAAAAAA, 0xAAAAAA}));
    // No other row of the picture holds a character.
    for (int r = kTextLines; r < grid.rows; ++r) {
      for (int column = 0; column < grid.columns; ++column) {
        const char32_t glyph = grid.at(column, r).glyph;
        if (r != row && glyph > U' ' && glyph < U'\x7f') {
          ADD_FAILURE() << "a character at " << column << "," << r;
        }
      }
    }
  }
}

TEST(TerminalLayout, PictureBelowTheTextInHalfBlocks) {
  IndexedFrame frame = playingScreen();
  // The maze cell (1, 0) in colour 6: blocks 4 to 6 across, 1 to 3 down, that is the lower
  // half of picture row 0 and both halves of picture row 1.
  for (int y = 10; y < 31; ++y) {
    for (int x = 31; x < 52; ++x) {
      frame.at(x, y) = 6;
    }
  }
  const CellGrid grid = layoutFrame(frame);
  constexpr std::uint32_t kBrown = 0xAA5500;
  constexpr std::uint32_t kGrey = 0xAAAAAA;
  EXPECT_EQ(grid.at(4, 2), (TerminalCell{kUpperHalfBlock, kGrey, kBrown}));
  EXPECT_EQ(grid.at(6, 3), (TerminalCell{U' ', kBrown, kBrown}));
  EXPECT_EQ(grid.at(7, 3), (TerminalCell{U' ', kGrey, kGrey}));
  EXPECT_EQ(grid.at(4, 4), (TerminalCell{U' ', kGrey, kGrey}));
}

TEST(TerminalLayout, CompactTwoCharactersACell) {
  IndexedFrame frame = playingScreen();
  drawText(frame, 0, 0, "Player 1 health:  0 ", 14, 0);
  for (int y = 73; y < 94; ++y) {
    for (int x = 115; x < 136; ++x) {
      frame.at(x, y) = 6;  // the maze cell (5, 3)
    }
  }
  const CellGrid grid = layoutFrame(frame, LayoutSize::Compact);
  ASSERT_EQ(grid.columns, 80);
  ASSERT_EQ(grid.rows, 24);
  EXPECT_EQ(rowText(grid, 0, 0, 20), "Player 1 health:  0 ");
  // 60 columns of picture from column 10, 22 rows under the text: the cell (5, 3) is the
  // characters 20 and 21 of row 5.
  constexpr std::uint32_t kBrown = 0xAA5500;
  constexpr std::uint32_t kGrey = 0xAAAAAA;
  EXPECT_EQ(grid.at(19, 5), (TerminalCell{U' ', kGrey, kGrey}));
  EXPECT_EQ(grid.at(20, 5), (TerminalCell{U' ', kBrown, kBrown}));
  EXPECT_EQ(grid.at(21, 5), (TerminalCell{U' ', kBrown, kBrown}));
  EXPECT_EQ(grid.at(22, 5), (TerminalCell{U' ', kGrey, kGrey}));
  EXPECT_EQ(grid.at(20, 4), (TerminalCell{U' ', kGrey, kGrey}));
  EXPECT_EQ(grid.at(20, 6), (TerminalCell{U' ', kGrey, kGrey}));
  EXPECT_EQ(grid.at(9, 5), (TerminalCell{}));
  EXPECT_EQ(grid.at(69, 23), (TerminalCell{U' ', kGrey, kGrey}));
  EXPECT_EQ(grid.at(70, 23), (TerminalCell{}));
}

TEST(TerminalLayout, SizeForTheTerminal) {
  EXPECT_EQ(layoutSizeFor(91, 36), LayoutSize::Full);
  EXPECT_EQ(layoutSizeFor(200, 60), LayoutSize::Full);
  EXPECT_EQ(layoutSizeFor(90, 36), LayoutSize::Compact);
  EXPECT_EQ(layoutSizeFor(91, 35), LayoutSize::Compact);
  EXPECT_EQ(layoutSizeFor(80, 24), LayoutSize::Compact);
  EXPECT_EQ(layoutSizeFor(79, 40), std::nullopt);
  EXPECT_EQ(layoutSizeFor(100, 23), std::nullopt);
}

TEST(TerminalLayout, ClosingPictureInTheMiddle) {
  IndexedFrame frame;
  frame.width = 320;
  frame.height = 200;
  frame.pixels.assign(std::size_t{320} * 200, 1);
  frame.palette = defaultVgaPalette256();
  const CellGrid grid = layoutFrame(frame);
  // 80 x 25 characters in 91 x 36: from column 5 and row 5.
  EXPECT_EQ(grid.at(4, 5), (TerminalCell{}));
  EXPECT_EQ(grid.at(5, 5), (TerminalCell{U' ', 0x0000AA, 0x0000AA}));
  EXPECT_EQ(grid.at(84, 29), (TerminalCell{U' ', 0x0000AA, 0x0000AA}));
  EXPECT_EQ(grid.at(85, 29), (TerminalCell{}));
  EXPECT_EQ(grid.at(84, 30), (TerminalCell{}));
}

TEST(TerminalLayout, MessageOnOneLineInTheMiddle) {
  const CellGrid grid = layoutMessage(20, 5, "too small");
  EXPECT_EQ(rowText(grid, 2, 5, 9), "too small");
  EXPECT_EQ(grid.at(4, 2).glyph, U' ');
}

}  // namespace
}  // namespace duomaze
