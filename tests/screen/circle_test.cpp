/*
 * Tests drawCircle: full circles, arcs between two angles, and rejected arguments. Expected pixels
 * are built by hand: a list of midpoint-step offsets for one octant is mirrored into all eight
 * octants around the centre and, for arcs, filtered by a predicate. The tests also check the pen,
 * which drawCircle leaves at the centre, and that a failing call draws nothing.
 */
#include <algorithm>
#include <functional>
#include <numbers>

#include "screen/GraphicsFixture.h"
#include "screen/RuntimeError.h"

namespace duomaze {
namespace {

using testing_support::GraphicsTest;
using testing_support::GraphicsTestWithParam;
using testing_support::Point;
using testing_support::PointSet;

// The offsets (a, b) that the midpoint steps reach for radius 10, worked out by hand from
// d = 1 - r: d = -9, -6, -1, 6, -3, 8, 5, 6.
const std::vector<Point> kRadius10Steps = {{0, 10}, {1, 10}, {2, 10}, {3, 10},
                                           {4, 9},  {5, 9},  {6, 8},  {7, 7}};
// The same for radius 3: d = -2, 1, 2.
const std::vector<Point> kRadius3Steps = {{0, 3}, {1, 3}, {2, 2}};

// Each (a, b) is reflected into all eight octants; for (0, 10) around (100, 100) this gives (90,
// 100), (110, 100), (100, 90) and (100, 110), and the set drops the duplicates that plus and minus
// 0 create.
PointSet mirrored(int cx, int cy, const std::vector<Point>& steps) {
  PointSet points;
  for (const auto& [a, b] : steps) {
    for (const int sa : {-1, 1}) {
      for (const int sb : {-1, 1}) {
        points.insert({cx + sb * b, cy + sa * a});
        points.insert({cx + sa * a, cy + sb * b});
      }
    }
  }
  return points;
}

PointSet keptWhere(const PointSet& points, const std::function<bool(Point)>& keep) {
  PointSet kept;
  for (const Point& point : points) {
    if (keep(point)) {
      kept.insert(point);
    }
  }
  return kept;
}

TEST_F(GraphicsTest, CircleSetsTheMidpointPixelsAndLeavesThePenAtTheCentre) {
  drawCircle(screen, 100, 100, 10, 14);
  EXPECT_EQ(pixelsOf(14), mirrored(100, 100, kRadius10Steps));
  EXPECT_EQ(screen.pen, (Pen{100, 100}));
  // Drawing with an explicit colour also makes it the draw-string colour.
  EXPECT_EQ(screen.drawStringColour, 14);
}

TEST_F(GraphicsTest, SmallCircleOfThePlayerHead) {
  drawCircle(screen, 40.5F, 51.5F, 3.4F, 6);  // centre and radius round, halves to even
  // Here 40.5 rounds to 40, 51.5 to 52 and 3.4 to 3.
  EXPECT_EQ(pixelsOf(6), mirrored(40, 52, kRadius3Steps));
  // 16 = 4 points from (0, 3), 8 from (1, 3) and 4 from (2, 2), where a equals b and the mirrored
  // pairs coincide.
  EXPECT_EQ(pixelsOf(6).size(), 16U);
  EXPECT_EQ(screen.pen, (Pen{40, 52}));
}

TEST_F(GraphicsTest, RadiusZeroSetsOnlyTheCentre) {
  drawCircle(screen, 7, 9, 0, 3);
  EXPECT_EQ(pixelsOf(3), (PointSet{{7, 9}}));
  EXPECT_EQ(screen.pen, (Pen{7, 9}));
}

TEST_F(GraphicsTest, CircleAcrossTheScreenCornerIsClipped) {
  // The centre sits 2 pixels below the top edge, so much of the circle is off screen; the call
  // still succeeds and keeps only the on-screen pixels.
  drawCircle(screen, 3, 2, 10, 14);
  EXPECT_EQ(pixelsOf(14), testing_support::onScreen(mirrored(3, 2, kRadius10Steps), screen.frame));
}

TEST_F(GraphicsTest, CircleWithoutColourUsesTheCurrentColourAndColour20Is15) {
  setCurrentColour(screen, 12);
  drawCircle(screen, 50, 50, 10);
  EXPECT_EQ(pixelsOf(12), mirrored(50, 50, kRadius10Steps));
  // Colour 20 is drawn as 15.
  drawCircle(screen, 150, 50, 10, 20);
  EXPECT_EQ(pixelsOf(15), mirrored(150, 50, kRadius10Steps));
}

struct ArcCase {
  const char* name;
  float start;
  float end;
  std::function<bool(Point)> covered;  // which pixels of the whole circle the arc keeps
};

class Arc : public GraphicsTestWithParam<ArcCase> {};

TEST_P(Arc, KeepsThePartOfTheCircleBetweenTheAngles) {
  // Angles are radians counter-clockwise from east, and with y growing downwards, pi / 2 points to
  // (100, 90).
  drawCircle(screen, 100, 100, 10, 14, ArcAngles{GetParam().start, GetParam().end});
  EXPECT_EQ(pixelsOf(14), keptWhere(mirrored(100, 100, kRadius10Steps), GetParam().covered));
  EXPECT_EQ(screen.pen, (Pen{100, 100}));
}

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

INSTANTIATE_TEST_SUITE_P(
    Table, Arc,
    testing::Values(
        // 3.14 lies within half a position of pi: both ends of the row through the centre.
        ArcCase{"UpperHalf", 0.0F, 3.14F, [](Point p) { return p.second <= 100; }},
        ArcCase{"UpperRightQuarter", 0.0F, 1.5708F,
                [](Point p) { return p.first >= 100 && p.second <= 100; }},
        ArcCase{"RightHalfThroughEast", 4.71F, 1.57F, [](Point p) { return p.first >= 100; }},
        ArcCase{"LowerHalf", 3.1416F, 6.2831F, [](Point p) { return p.second >= 100; }},
        ArcCase{"WholeTurn", 0.0F, 2 * std::numbers::pi_v<float>, [](Point) { return true; }},
        ArcCase{"NorthOnly", kQuarter, kQuarter,
                [](Point p) {
                  // With start and end both at pi / 2, only the top point of the circle is kept.
                  return p == Point{100, 90};
                }},
        // Positions round(10 sin 0.75) = 7 to round(14 - 10 cos 1.2) = 10: the last step of
        // octant 0 (a = 7) and the steps a = 7 down to 4 of octant 1, counted back from 14.
        ArcCase{"AcrossTheFirstOctantBoundary", 0.75F, 1.2F,
                [](Point p) {
                  return PointSet{{107, 93}, {106, 92}, {105, 91}, {104, 91}}.contains(p);
                }}),
    testing_support::CaseName());

TEST_F(GraphicsTest, NegativeAngleAlsoDrawsTheRadius) {
  // A negative end angle sets the arc's end by its magnitude and also draws the radius from the
  // centre to that end, here up to (100, 90).
  drawCircle(screen, 100, 100, 10, 14, ArcAngles{0.0F, -1.5708F});
  PointSet expected = keptWhere(mirrored(100, 100, kRadius10Steps),
                                [](Point p) { return p.first >= 100 && p.second <= 100; });
  for (int y = 90; y <= 100; ++y) {
    expected.insert({100, y});
  }
  EXPECT_EQ(pixelsOf(14), expected);
}

struct CircleErrorCase {
  const char* name;
  float radius;
  int colour;
  std::optional<ArcAngles> angles;
  int code;
};

class CircleError : public GraphicsTestWithParam<CircleErrorCase> {};

TEST_P(CircleError, StopsWithTheErrorCodeAndDrawsNothing) {
  const CircleErrorCase& error = GetParam();
  try {
    // std::nullopt asks for a full circle.
    drawCircle(screen, 100, 100, error.radius, error.colour, error.angles);
    FAIL() << "no error";
  } catch (const RuntimeError& thrown) {
    EXPECT_EQ(thrown.code(), error.code);
  }
  // Every pixel is still 0, so the arguments are rejected before any pixel is set.
  EXPECT_EQ(std::ranges::count(screen.frame.pixels, 0), std::ssize(screen.frame.pixels));
}

// A radius of 32768 overflows, while -1 is an illegal call; colour -2 fails, and an angle
// magnitude of 6.3, just above 2 pi, fails at either end.
INSTANTIATE_TEST_SUITE_P(
    Table, CircleError,
    testing::Values(
        CircleErrorCase{"NegativeRadius", -1.0F, 14, std::nullopt, kIllegalFunctionCall},
        CircleErrorCase{"RadiusAbove32767", 32768.0F, 14, std::nullopt, kOverflow},
        CircleErrorCase{"ColourBelowMinus1", 10.0F, -2, std::nullopt, kIllegalFunctionCall},
        CircleErrorCase{"StartBeyondTwoPi", 10.0F, 14, ArcAngles{6.3F, 1.0F}, kIllegalFunctionCall},
        CircleErrorCase{"EndBeyondMinusTwoPi", 10.0F, 14, ArcAngles{0.0F, -6.3F},
                        kIllegalFunctionCall}),
    testing_support::CaseName());

TEST_F(GraphicsTest, LargestRadiusIsDrawnAndClipped) {
  // A centre 32767 rows down with radius 32767 puts the top of the circle exactly on row 0.
  drawCircle(screen, 320, 32767, 32767, 14);
  // The top of the circle stays on row 0 for about sqrt(r) = 181 steps either side.
  EXPECT_EQ(pixel(320, 0), 14);
  EXPECT_EQ(pixel(220, 0), 14);
  EXPECT_EQ(pixel(420, 0), 14);
  // Row 1 below the top stays 0 because the circle is a one-pixel outline.
  EXPECT_EQ(pixel(320, 1), 0);
}

}  // namespace
}  // namespace duomaze
