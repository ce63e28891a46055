#include <algorithm>
#include <cstdint>
#include <queue>
#include <random>
#include <span>
#include <vector>

#include "screen/GraphicsFixture.h"

namespace duomaze {
namespace {

using testing_support::GraphicsTest;
using testing_support::GraphicsTestWithParam;
using testing_support::PointSet;

bool allPixels(const IndexedFrame& frame, std::uint8_t colour) {
  return std::ranges::all_of(frame.pixels, [colour](std::uint8_t p) { return p == colour; });
}

void drawRectangle(ScreenState& screen, int left, int top, int right, int bottom, int colour) {
  const auto l = static_cast<float>(left);
  const auto t = static_cast<float>(top);
  const auto r = static_cast<float>(right);
  const auto b = static_cast<float>(bottom);
  drawLine(screen, l, t, r, t, colour);
  drawLine(screen, r, t, r, b, colour);
  drawLine(screen, r, b, l, b, colour);
  drawLine(screen, l, b, l, t, colour);
}

PointSet box(int left, int top, int right, int bottom) {
  PointSet points;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      points.insert({x, y});
    }
  }
  return points;
}

TEST_F(GraphicsTest, FillOnAClearedScreenCoversEveryPixel) {
  screen.pen = {315, 245};
  floodFill(screen, 7, 8);
  EXPECT_TRUE(allPixels(screen.frame, 7));
  EXPECT_EQ(screen.pen, (Pen{315, 245}));
  EXPECT_EQ(screen.drawStringColour, 7);
}

TEST_F(GraphicsTest, FillStartingOnTheBorderColourPaintsNothing) {
  plotPoint(screen, 50, 60, 14);
  const std::vector<std::uint8_t> before = screen.frame.pixels;
  floodFill(screen, 14, 14);
  EXPECT_EQ(screen.frame.pixels, before);
  EXPECT_EQ(screen.pen, (Pen{50, 60}));
}

TEST_F(GraphicsTest, FillFromOffTheScreenPaintsNothingButSelectsTheColour) {
  screen.pen = {-1, 5};
  floodFill(screen, 9, 14);
  EXPECT_TRUE(allPixels(screen.frame, 0));
  EXPECT_EQ(screen.drawStringColour, 9);
}

struct BoundedFillCase {
  const char* name;
  int fill;
  int border;
  PointSet fillColour;    // pixels expected in the fill colour (as the mode takes it)
  PointSet borderColour;  // pixels expected in the border colour, when it differs
};

class BoundedFill : public GraphicsTestWithParam<BoundedFillCase> {};

// A rectangle from (10, 10) to (20, 15) drawn in the border colour, filled from inside.
TEST_P(BoundedFill, StaysInsideTheDrawnRectangle) {
  const BoundedFillCase& fill = GetParam();
  drawRectangle(screen, 10, 10, 20, 15, fill.border);
  screen.pen = {12, 13};
  floodFill(screen, fill.fill, fill.border);
  EXPECT_EQ(pixelsOf(clampColourToMode(screen, fill.fill)), fill.fillColour);
  if (!fill.borderColour.empty()) {
    EXPECT_EQ(pixelsOf(clampColourToMode(screen, fill.border)), fill.borderColour);
  }
}

PointSet outline(int left, int top, int right, int bottom) {
  PointSet points = box(left, top, right, bottom);
  for (const auto& inner : box(left + 1, top + 1, right - 1, bottom - 1)) {
    points.erase(inner);
  }
  return points;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoundedFill,
    testing::Values(BoundedFillCase{"SameColourAsBorder", 14, 14, box(10, 10, 20, 15), {}},
                    BoundedFillCase{"OtherColourThanBorder", 2, 14, box(11, 11, 19, 14),
                                    outline(10, 10, 20, 15)},
                    // 20 is taken as 15 for both colours.
                    BoundedFillCase{"ColoursAbove15", 20, 20, box(10, 10, 20, 15), {}},
                    BoundedFillCase{"FillAbove15", 20, 14, box(11, 11, 19, 14),
                                    outline(10, 10, 20, 15)}),
    testing_support::CaseName());

TEST_F(GraphicsTest, FillReachesIntoEveryPocketAlongTheScreenEdge) {
  // A comb hanging from the top edge: each gap between its teeth is reached only from below.
  for (int x = 0; x < 640; x += 4) {
    drawLine(screen, static_cast<float>(x), 0, static_cast<float>(x), 100, 14);
  }
  drawLine(screen, 0, 0, 639, 0, 14);
  screen.pen = {2, 300};
  floodFill(screen, 3, 14);
  for (int x = 1; x < 640; x += 4) {
    EXPECT_EQ(pixel(x, 1), 3) << x;
  }
  EXPECT_EQ(pixel(0, 50), 14);
  EXPECT_EQ(pixel(639, 479), 3);
}

// Four-neighbour breadth-first reference: the picture with every pixel reachable from (x, y)
// without crossing the border colour painted, and how many that were.
std::pair<IndexedFrame, std::size_t> referenceFill(const IndexedFrame& frame, int x, int y,
                                                   std::uint8_t fill, std::uint8_t border) {
  IndexedFrame painted = frame;
  std::vector<bool> seen(frame.pixels.size(), false);
  const auto index = [&frame](int px, int py) {
    return static_cast<std::size_t>(py) * static_cast<std::size_t>(frame.width) +
           static_cast<std::size_t>(px);
  };
  std::queue<std::pair<int, int>> open;
  open.push({x, y});
  seen[index(x, y)] = true;
  std::size_t count = 0;
  while (!open.empty()) {
    const auto [px, py] = open.front();
    open.pop();
    painted.at(px, py) = fill;
    ++count;
    for (const auto& [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py},
                                 std::pair{px, py + 1}, std::pair{px, py - 1}}) {
      if (frame.contains(nx, ny) && frame.at(nx, ny) != border && !seen[index(nx, ny)]) {
        seen[index(nx, ny)] = true;
        open.push({nx, ny});
      }
    }
  }
  return {painted, count};
}

struct ScatterCase {
  const char* name;
  std::uint8_t fill;
  std::uint8_t border;
  int fillPercent;  // pixels already in the fill colour before the fill
};

constexpr int kScatteredRows = 120;

class ScatteredBorder : public GraphicsTestWithParam<ScatterCase> {};

// Border pixels scattered at random, with some pixels already in the fill colour, make
// irregular regions; the fill must paint exactly what the reference reaches.
TEST_P(ScatteredBorder, PaintsExactlyTheReachableRegion) {
  const ScatterCase& fill = GetParam();
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> percent(0, 99);
  // Scattered over the top rows, edges included; the rows below are solid border.
  const auto scattered = std::ptrdiff_t{kScatteredRows} * screen.frame.width;
  for (std::uint8_t& p : std::span(screen.frame.pixels).first(scattered)) {
    const int roll = percent(random);
    p = roll < 30 ? fill.border : (roll < 30 + fill.fillPercent ? fill.fill : 0);
  }
  std::fill(screen.frame.pixels.begin() + scattered, screen.frame.pixels.end(), fill.border);
  screen.pen = {320, 60};
  screen.frame.at(320, 60) = 0;
  const auto [expected, reached] = referenceFill(screen.frame, 320, 60, fill.fill, fill.border);
  ASSERT_GT(reached, 1000U);  // the seed and density give a sizeable, ragged region
  floodFill(screen, fill.fill, fill.border);
  EXPECT_TRUE(screen.frame.pixels == expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(Table, ScatteredBorder,
                         testing::Values(ScatterCase{"FillEqualsBorder", 14, 14, 6},
                                         ScatterCase{"FillDiffersFromBorder", 5, 14, 6},
                                         ScatterCase{"NoPixelOfTheFillColourYet", 5, 14, 0}),
                         testing_support::CaseName());

TEST_F(GraphicsTest, WithoutAnyBorderPixelEveryPixelIsReached) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> colour(0, 15);
  for (std::uint8_t& p : screen.frame.pixels) {
    p = static_cast<std::uint8_t>(colour(random));
    if (p == 8) p = 9;
  }
  screen.pen = {5, 470};
  floodFill(screen, 7, 8);
  EXPECT_EQ(pixelsOf(7).size(), screen.frame.pixels.size());
  EXPECT_EQ(screen.drawStringColour, 7);
  EXPECT_EQ(screen.pen, (Pen{5, 470}));
}

}  // namespace
}  // namespace duomaze
