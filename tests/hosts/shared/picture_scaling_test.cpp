#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "hosts/shared/PictureScaling.h"

namespace duomaze {
namespace {

TEST(PictureScalingTest, WindowStartsAsLargeAsTheDesktopLeavesRoomFor) {
  struct Case {
    int usableWidth;
    int usableHeight;
    WindowSize filling;
    WindowSize wholeMultiples;
  };
  for (const Case& c : {
           Case{1366, 768, {938, 704}, {640, 480}},  // a common laptop: more than 640x480
           Case{1366, 741, {902, 677}, {640, 480}},  // the same under a panel
           Case{1280, 1024, {1248, 936}, {1280, 960}}, Case{1920, 1050, {1314, 986}, {1280, 960}},
           Case{2560, 1440, {1834, 1376}, {1920, 1440}}, Case{800, 600, {714, 536}, {640, 480}},
           Case{640, 480, {640, 480}, {640, 480}},  // never smaller than the picture
       }) {
    const std::string what = std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight);
    EXPECT_EQ(initialWindowSize(c.usableWidth, c.usableHeight, Scaling::Fill), c.filling) << what;
    EXPECT_EQ(initialWindowSize(c.usableWidth, c.usableHeight, Scaling::WholeMultiples),
              c.wholeMultiples)
        << what;
  }
}

TEST(PictureScalingTest, PictureFillsTheWindowOrTakesTheLargestWholeMultiple) {
  struct Case {
    int width;
    int height;
    PixelRect filling;
    PixelRect wholeMultiples;
  };
  for (const Case& c : {
           Case{640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
           Case{1366, 768, {171, 0, 1024, 768}, {363, 144, 640, 480}},
           Case{1920, 1080, {240, 0, 1440, 1080}, {320, 60, 1280, 960}},
           Case{1280, 960, {0, 0, 1280, 960}, {0, 0, 1280, 960}},
           Case{500, 400, {0, 12, 500, 375}, {0, 12, 500, 375}},  // below one multiple
       }) {
    EXPECT_EQ(pictureArea(c.width, c.height, Scaling::Fill), c.filling) << c.width;
    EXPECT_EQ(pictureArea(c.width, c.height, Scaling::WholeMultiples), c.wholeMultiples) << c.width;
  }
}

TEST(CoverageTapsTest, OnlyPixelsOnAnEdgeMixAndEveryPicturePixelGetsItsShare) {
  // A whole multiple mixes nothing: nearest-neighbour.
  for (const ScaleTap& tap : coverageTaps(1280, 640)) {
    EXPECT_EQ(tap.nextWeight, 0);
  }
  EXPECT_EQ(coverageTaps(4, 2), (std::vector<ScaleTap>{{0, 0}, {0, 0}, {1, 0}, {1, 0}}));
  // 2 pixels over 3: the middle one straddles the edge, half and half.
  EXPECT_EQ(coverageTaps(3, 2), (std::vector<ScaleTap>{{0, 0}, {0, 128}, {1, 0}}));
  // 3 pixels over 5: 5/3 output pixels each.
  EXPECT_EQ(coverageTaps(5, 3), (std::vector<ScaleTap>{{0, 0}, {0, 85}, {1, 0}, {1, 171}, {2, 0}}));
  for (const auto& [area, picture] :
       {std::pair{1024, 640}, std::pair{768, 480}, std::pair{938, 640}, std::pair{704, 400}}) {
    const std::vector<ScaleTap> taps = coverageTaps(area, picture);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(area));
    // Each picture pixel's share, in 256ths of an output pixel, comes out as area / picture.
    std::vector<long long> share(static_cast<std::size_t>(picture));
    for (const ScaleTap& tap : taps) {
      ASSERT_GE(tap.first, 0);
      ASSERT_LT(tap.first + (tap.nextWeight > 0 ? 1 : 0), picture);
      share[static_cast<std::size_t>(tap.first)] += kFullWeight - tap.nextWeight;
      if (tap.nextWeight > 0) {
        share[static_cast<std::size_t>(tap.first) + 1] += tap.nextWeight;
      }
    }
    const double expected = static_cast<double>(area) * kFullWeight / picture;
    for (const long long got : share) {
      EXPECT_NEAR(static_cast<double>(got), expected, 2.0) << area << " over " << picture;
    }
    // And at most one output pixel mixes at each edge: crisp.
    const auto mixed = std::count_if(taps.begin(), taps.end(),
                                     [](const ScaleTap& tap) { return tap.nextWeight > 0; });
    EXPECT_LT(mixed, picture) << area << " over " << picture;
  }
  // Shrinking falls back to the nearest pixel.
  EXPECT_EQ(coverageTaps(2, 4), (std::vector<ScaleTap>{{1, 0}, {3, 0}}));
}

TEST(BlendPixelsTest, MixesEachChannelApart) {
  EXPECT_EQ(blendPixels(0x00FF0000U, 0x000000FFU, 0), 0x00FF0000U);
  EXPECT_EQ(blendPixels(0xFFFFFFFFU, 0x00000000U, 128), 0x7F7F7F7FU);
  EXPECT_EQ(blendPixels(0x00000000U, 0xFF80FF40U, 128), 0x7F407F20U);
  EXPECT_EQ(blendPixels(0x10203040U, 0x10203040U, 77), 0x10203040U);
}

}  // namespace
}  // namespace duomaze
