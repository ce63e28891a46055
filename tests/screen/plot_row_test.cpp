/*
 * Checks that plotRow leaves the screen exactly as plotPoint does when called once for each point
 * of the same run. Two Services on one HeadlessHost get the same mode and current colour. One
 * plots count points along row y, starting at x, while the other makes a single plotRow call;
 * pixels, pen and draw-string colour must then match. The table covers runs that start or end off
 * either side, rows just off the top or bottom, runs reaching the ends of the 16-bit coordinate
 * range, a zero count, and a colour above 15 in the 16-colour mode.
 */
#include <gtest/gtest.h>

#include "hosts/headless/HeadlessHost.h"
#include "screen/Graphics.h"
#include "screen/PlotRow.h"
#include "screen/Services.h"

namespace duomaze {
namespace {

struct RowCase {
  ScreenMode mode;
  int x;
  int y;
  int count;
  int colour;
};

class PlotRowTest : public testing::TestWithParam<RowCase> {};

// plotRow must leave the screen exactly as the same points through plotPoint do.
TEST_P(PlotRowTest, MatchesPlottingEachPoint) {
  const RowCase& c = GetParam();
  HeadlessHost host;
  Services byPoints(host);
  Services byRow(host);
  setScreenMode(byPoints, c.mode);
  setScreenMode(byRow, c.mode);
  // With a count of 0, no plotPoint runs, so plotRow must leave the pen and draw-string colour as
  // this setup left them.
  setCurrentColour(byPoints.screen, 3);
  setCurrentColour(byRow.screen, 3);
  for (int i = 0; i < c.count; ++i) {
    plotPoint(byPoints.screen, static_cast<float>(c.x + i), static_cast<float>(c.y), c.colour);
  }
  // The start fits in 16 bits in every case. For 32700 with 68 points, the run ends at 32767, the
  // last value the pen can hold.
  plotRow(byRow.screen, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), c.count,
          static_cast<std::uint8_t>(c.colour));
  EXPECT_EQ(byRow.screen.frame.pixels, byPoints.screen.frame.pixels);
  EXPECT_EQ(byRow.screen.pen, byPoints.screen.pen);
  EXPECT_EQ(byRow.screen.drawStringColour, byPoints.screen.drawStringColour);
}

INSTANTIATE_TEST_SUITE_P(Table, PlotRowTest,
                         testing::Values(RowCase{ScreenMode::Mode320x200x256, 5, 7, 3, 9},
                                         RowCase{ScreenMode::Mode320x200x256, 0, 0, 1, 255},
                                         RowCase{ScreenMode::Mode320x200x256, -2, 10, 5, 40},
                                         RowCase{ScreenMode::Mode320x200x256, 318, 199, 5, 41},
                                         RowCase{ScreenMode::Mode320x200x256, 10, 200, 4, 42},
                                         RowCase{ScreenMode::Mode320x200x256, 10, -1, 4, 43},
                                         RowCase{ScreenMode::Mode320x200x256, -32768, 3, 40, 44},
                                         RowCase{ScreenMode::Mode320x200x256, 32700, 3, 68, 45},
                                         RowCase{ScreenMode::Mode320x200x256, 7, 7, 0, 46},
                                         RowCase{ScreenMode::Mode640x480x16, 630, 479, 12, 200},
                                         RowCase{ScreenMode::Mode640x480x16, 100, 100, 63, 12}));

}  // namespace
}  // namespace duomaze
