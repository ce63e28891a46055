#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/headless/HeadlessHost.h"
#include "icon/IconScene.h"

namespace duomaze {
namespace {

constexpr std::uint8_t kFigure = 0;  // player 1's colour
constexpr std::uint8_t kWall = 8;
constexpr std::uint8_t kFloor = 7;

struct Extent {
  int left = 1 << 20;
  int top = 1 << 20;
  int right = -1;
  int bottom = -1;
};

Extent extentOf(const IndexedFrame& frame, std::uint8_t colour) {
  Extent extent;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.at(x, y) == colour) {
        extent = {std::min(extent.left, x), std::min(extent.top, y), std::max(extent.right, x),
                  std::max(extent.bottom, y)};
      }
    }
  }
  return extent;
}

class IconTest : public testing::TestWithParam<int> {};

TEST_P(IconTest, ShowsAWholeFigureLargeEnoughBesideAWall) {
  HeadlessHost host;
  Services services(host);
  icon::drawIconScene(services);
  const int size = GetParam();
  const IndexedFrame icon = icon::iconFrame(services.screen.frame, size);

  ASSERT_EQ(icon.width, size);
  ASSERT_EQ(icon.height, size);
  const Extent figure = extentOf(icon, kFigure);
  ASSERT_GE(figure.right, 0) << "no figure";
  // Cut off at an edge, the figure would lose its feet or head.
  EXPECT_GT(figure.left, 0);
  EXPECT_GT(figure.top, 0);
  EXPECT_LT(figure.right, size - 1);
  EXPECT_LT(figure.bottom, size - 1);
  // At least a third of the icon high, so that it reads as a figure at 48 pixels too.
  EXPECT_GE((figure.bottom - figure.top + 1) * 3, size);
  const Extent wall = extentOf(icon, kWall);
  EXPECT_EQ(wall.left, 0) << "the wall stands at the icon's edge";
  EXPECT_GE(wall.bottom - wall.top + 1, size / 2);
  EXPECT_GE(extentOf(icon, kFloor).right, 0) << "the figure stands on floor";
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconTest, testing::Values(48, 128, 256));

}  // namespace
}  // namespace duomaze
