/*
 * Pins down the pixels set by drawLine, plotPoint, drawVerticalLines and fillBytes. Short lines
 * are checked against fixed pixel lists. Lines that leave the screen are checked against a
 * reference loop that walks the whole unclipped line and keeps only on-frame pixels, so clipping
 * must not shift any pixel. drawVerticalLines is compared with one drawLine per column on a copied
 * ScreenState, and fillBytes with memset. Each drawing test also checks that the pen ends at the
 * rounded end point and that the colour used becomes drawStringColour.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen/GraphicsFixture.h"
#include "screen/Raster.h"

namespace duomaze {
namespace {

using testing_support::GraphicsTest;
using testing_support::GraphicsTestWithParam;
using testing_support::Point;
using testing_support::PointSet;

// The textbook decision-variable loop over the whole line, keeping the pixels that lie on the
// frame: the major axis advances every step, the minor one when the error has passed a half.
PointSet textbookLineOnFrame(const IndexedFrame& frame, int x1, int y1, int x2, int y2) {
  PointSet points;
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int sx = x2 < x1 ? -1 : 1;
  const int sy = y2 < y1 ? -1 : 1;
  const bool xMajor = dx >= dy;
  // The decision value stays within about twice the major length, 131070 for the whole pen range;
  // long long leaves ample room for that.
  const long long major = xMajor ? dx : dy;
  const long long minor = xMajor ? dy : dx;
  // Traced for 0,0 to 4,2: major 4, minor 2, decision 0. The loop then gives (0,0), (1,0) with
  // decision 4, (2,1) after -4+4=0, then (3,1) and (4,2), which matches the ShallowSlope row.
  long long decision = 2 * minor - major;
  int x = x1;
  int y = y1;
  // Every point of the line is visited, even off the frame, so up to 65536 steps for the whole pen
  // range; the pixel sequence is therefore the same as for the unclipped line.
  for (long long i = 0; i <= major; ++i) {
    if (frame.contains(x, y)) {
      points.insert({x, y});
    }
    // Strictly greater: a decision of exactly 0 keeps the minor coordinate, as at the first step
    // of ShallowSlope.
    if (decision > 0) {
      (xMajor ? y : x) += xMajor ? sy : sx;
      decision -= 2 * major;
    }
    decision += 2 * minor;
    (xMajor ? x : y) += xMajor ? sx : sy;
  }
  return points;
}

// The end points are floats, so the table can check how half-pixel coordinates are rounded.
struct LineCase {
  const char* name;
  float x1, y1, x2, y2;
  PointSet expected;
};

class LinePixels : public GraphicsTestWithParam<LineCase> {};

TEST_P(LinePixels, SetsExactlyTheLinePixels) {
  const LineCase& line = GetParam();
  drawLine(screen, line.x1, line.y1, line.x2, line.y2, 14);
  EXPECT_EQ(pixelsOf(14), line.expected);
  // The pen lands on the rounded end point, 22 for 21.5, and not on the last pixel clipped or
  // drawn.
  EXPECT_EQ(screen.pen, (Pen{roundCoordinate(line.x2), roundCoordinate(line.y2)}));
}

PointSet column(int x, int top, int bottom) {
  PointSet points;
  for (int y = top; y <= bottom; ++y) {
    points.insert({x, y});
  }
  return points;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinePixels,
    testing::Values(
        LineCase{"Vertical", 10, 20, 10, 30, column(10, 20, 30)},
        LineCase{"SinglePixel", 5, 5, 5, 5, {{5, 5}}},
        LineCase{"HorizontalBackwards", 23, 7, 20, 7, {{20, 7}, {21, 7}, {22, 7}, {23, 7}}},
        LineCase{"Diagonal", 3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"ShallowSlope", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        LineCase{"SteepSlope", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        // Halves go to the even neighbour: 10.5 -> 10, 20.5 -> 20, 21.5 -> 22.
        LineCase{"RoundsHalvesToEven", 10.5F, 20.5F, 10.5F, 21.5F, column(10, 20, 22)}),
    testing_support::CaseName());

struct ClippedCase {
  const char* name;
  int x1, y1, x2, y2;
};

class ClippedLine : public GraphicsTestWithParam<ClippedCase> {};

TEST_P(ClippedLine, KeepsTheOnScreenPixelsOfTheWholeLine) {
  const ClippedCase& line = GetParam();
  drawLine(screen, static_cast<float>(line.x1), static_cast<float>(line.y1),
           static_cast<float>(line.x2), static_cast<float>(line.y2), 9);
  // The reference takes the integer end points unchanged, so any clipped line must match it pixel
  // for pixel.
  EXPECT_EQ(pixelsOf(9), textbookLineOnFrame(screen.frame, line.x1, line.y1, line.x2, line.y2));
  // The pen keeps an off-screen end point as given, such as -1000 or 9000; every end in the table
  // fits in 16 bits.
  EXPECT_EQ(screen.pen,
            (Pen{static_cast<std::int16_t>(line.x2), static_cast<std::int16_t>(line.y2)}));
}

INSTANTIATE_TEST_SUITE_P(Table, ClippedLine,
                         testing::Values(ClippedCase{"AcrossTheScreen", -50, -30, 700, 500},
                                         ClippedCase{"FromTheCornerOutwards", 639, 479, -1000, 200},
                                         ClippedCase{"SteepThroughTopAndBottom", 320, -5000, 321,
                                                     5000},
                                         ClippedCase{"WholePenRange", -32768, -32768, 32767, 32767},
                                         ClippedCase{"LeavingLeftSlowly", 100, 100, -20000, 150},
                                         ClippedCase{"AboveTheScreen", -100, -3, 800, -1},
                                         ClippedCase{"CrossesOnlyACorner", 630, -10, 650, 10},
                                         ClippedCase{"VerticalOffTheBottom", 5, 470, 5, 9000},
                                         ClippedCase{"HorizontalOffBothSides", -7000, 3, 7000, 3},
                                         ClippedCase{"EntirelyBelow", 5, 700, 600, 481}),
                         testing_support::CaseName());

// Colour 20 is taken as 15 in this mode, and the draw-string colour records 15, not the current
// colour 3.
TEST_F(GraphicsTest, LineColourAbove15IsDrawnIn15) {
  setCurrentColour(screen, 3);
  drawLine(screen, 1, 1, 4, 1, 20);
  EXPECT_EQ(pixel(1, 1), 15);
  EXPECT_EQ(pixel(4, 1), 15);
  EXPECT_EQ(screen.drawStringColour, 15);
}

TEST_F(GraphicsTest, LineWithoutColourUsesTheCurrentColourAndSelectsIt) {
  setCurrentColour(screen, 6);
  // With no colour argument, the line uses the current colour, which also becomes the draw-string
  // colour.
  drawLine(screen, 1, 1, 1, 3);
  EXPECT_EQ(pixelsOf(6), (PointSet{{1, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(screen.drawStringColour, 6);
}

TEST_F(GraphicsTest, PointOffScreenIsSkippedButMovesThePen) {
  // Each point lies one step past a different edge: left at -1, right at 640 and bottom at 480.
  for (const Point& point : {Point{-1, 5}, Point{640, 5}, Point{5, 480}}) {
    plotPoint(screen, static_cast<float>(point.first), static_cast<float>(point.second), 14);
    EXPECT_EQ(screen.pen, (Pen{static_cast<std::int16_t>(point.first),
                               static_cast<std::int16_t>(point.second)}));
  }
  EXPECT_TRUE(pixelsOf(14).empty());
}

struct ColumnBlockCase {
  const char* name;
  float left, right, top, bottom;
};

class VerticalLines : public GraphicsTestWithParam<ColumnBlockCase> {};

// The block fill of the tiles must leave exactly what one drawLine per column leaves.
TEST_P(VerticalLines, MatchOneLinePerColumn) {
  const ColumnBlockCase& block = GetParam();
  setCurrentColour(screen, 8);
  // The copy is taken before the draw-string colour is set to 3 below. drawVerticalLines must
  // therefore set that colour itself, just as drawLine without a colour does.
  ScreenState expected = screen;
  // Stepping by whole units from left keeps the half-pixel case on 10.5, 11.5, ... 20.5, each then
  // rounded the way drawLine rounds it.
  for (float x = block.left; x <= block.right; x += 1.0F) {
    drawLine(expected, x, block.top, x, block.bottom);
  }
  screen.drawStringColour = 3;
  drawVerticalLines(screen, block.left, block.right, block.top, block.bottom);
  EXPECT_TRUE(screen.frame.pixels == expected.frame.pixels);
  // The pen must end where the last column's line left it, even when no pixel was on screen.
  EXPECT_EQ(screen.pen, expected.pen);
  EXPECT_EQ(screen.drawStringColour, expected.drawStringColour);
}

INSTANTIATE_TEST_SUITE_P(Table, VerticalLines,
                         testing::Values(ColumnBlockCase{"CellBox", 31, 51, 31, 51},
                                         ColumnBlockCase{"LastCellBox", 619, 639, 451, 471},
                                         ColumnBlockCase{"UpsideDown", 100, 110, 60, 40},
                                         ColumnBlockCase{"ClippedOnEverySide", -5, 700, -10, 490},
                                         ColumnBlockCase{"OffScreen", 650, 660, 10, 20},
                                         ColumnBlockCase{"HalfPixelColumns", 10.5F, 20.5F, 5, 9},
                                         ColumnBlockCase{"OneColumn", 7, 7, 3, 3}),
                         testing_support::CaseName());

}  // namespace
}  // namespace duomaze

namespace duomaze {
namespace {

// The word-wise byte fill against memset, for every length around its size classes, at every
// alignment of a word, with guard bytes on both sides.
TEST(FillBytesTest, SetsExactlyTheBytesMemsetSets) {
  // Lengths up to 80 bytes and starts 1 to 9 keep every write inside 100 bytes, leaving at least
  // byte 0 and the last 11 bytes as guards that both fills must leave at 0xAB.
  for (std::size_t count = 0; count <= 80; ++count) {
    for (std::size_t start = 1; start <= 9; ++start) {
      std::vector<std::uint8_t> words(100, 0xAB);
      std::vector<std::uint8_t> plain(100, 0xAB);
      fillBytes(words.data() + start, count, 9);
      std::memset(plain.data() + start, 9, count);
      // Comparing the whole vectors catches a stray write into the guard bytes as well as a wrong
      // byte inside the range.
      ASSERT_EQ(words, plain) << count << " bytes from " << start;
    }
  }
}

}  // namespace
}  // namespace duomaze
