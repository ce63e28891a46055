/*
 * Shared fixture and helpers for the screen tests: GraphicsTest switches a headless Services to
 * 640x480x16 for each test and exposes its ScreenState. The set helpers turn a frame into sets of
 * (x, y) points, so a whole drawn shape compares with one EXPECT_EQ. GraphicsTestWithParam adds a
 * gtest parameter, and CaseName names each parameterised case after its name field.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "hosts/headless/HeadlessHost.h"
#include "screen/Graphics.h"
#include "screen/Services.h"

namespace duomaze::testing_support {

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// Every pixel of the frame that has the colour.
inline PointSet pixelsOfColour(const IndexedFrame& frame, std::uint8_t colour) {
  // The set orders points by x, then y, since std::pair compares its first member first.
  PointSet points;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.at(x, y) == colour) {
        points.insert({x, y});
      }
    }
  }
  return points;
}

// Drops the points outside the frame, giving what a clipped drawing of the shape should leave.
inline PointSet onScreen(const PointSet& points, const IndexedFrame& frame) {
  PointSet kept;
  for (const Point& point : points) {
    if (frame.contains(point.first, point.second)) {
      kept.insert(point);
    }
  }
  return kept;
}

// A freshly switched 640x480 screen: every pixel 0, colours 15, pen at (320, 240).
class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest() { setScreenMode(services, ScreenMode::Mode640x480x16); }

  [[nodiscard]] std::uint8_t pixel(int x, int y) const { return screen.frame.at(x, y); }
  [[nodiscard]] PointSet pixelsOf(std::uint8_t colour) const {
    return pixelsOfColour(screen.frame, colour);
  }

  HeadlessHost host;
  Services services{host};
  // Initialised in declaration order after services, so it refers to the screen of the constructed
  // services.
  ScreenState& screen = services.screen;
};

// Names each case of a table after its "name" field.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
    // gtest accepts only letters, digits and underscores in parameter names, so every name field
    // must keep to those.
    return param.param.name;
  }
};

template <typename Param>
class GraphicsTestWithParam : public GraphicsTest, public ::testing::WithParamInterface<Param> {};

}  // namespace duomaze::testing_support
