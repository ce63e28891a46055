/*
 * Checks how setScreenMode and clearScreen reset the drawing state. Asking for the mode already in
 * use keeps the pixels, colours, pen, draw-string scale, pending prefix and text cursor. Clearing
 * blanks the frame, centres the pen and drops the draw-string settings. Switching to another mode
 * also resizes the frame and resets the current colour. Each test draws through the fixture's
 * screen and services first, so a reset is visible field by field.
 */
#include <algorithm>

#include "screen/DrawString.h"
#include "screen/GraphicsFixture.h"

namespace duomaze {
namespace {

using testing_support::GraphicsTest;

bool allPixels(const IndexedFrame& frame, std::uint8_t colour) {
  return std::ranges::all_of(frame.pixels, [colour](std::uint8_t p) { return p == colour; });
}

TEST_F(GraphicsTest, AskingForTheCurrentModeChangesNothingAndClearingThenResets) {
  plotPoint(screen, 5, 6, 9);
  setCurrentColour(screen, 4);
  runDrawString(screen, "s8 c12 b");
  screen.cursor = {3, 7};

  // The fixture's screen is already in this mode, so the call must leave everything drawn and set
  // above untouched.
  setScreenMode(services, ScreenMode::Mode640x480x16);
  EXPECT_EQ(pixel(5, 6), 9);
  EXPECT_EQ(screen.currentColour, 4);
  EXPECT_EQ(screen.drawStringColour, 12);
  EXPECT_EQ(screen.pen, (Pen{5, 6}));
  EXPECT_EQ(screen.drawString.scale, 8);
  EXPECT_TRUE(screen.drawString.noDrawPending);
  EXPECT_EQ(screen.cursor, (TextCursor{3, 7}));

  clearScreen(services);
  EXPECT_TRUE(allPixels(screen.frame, 0));
  // The pen goes to the frame's centre: 320, 240 here and 160, 100 after the 320x200 switch below.
  EXPECT_EQ(screen.pen, (Pen{320, 240}));
  EXPECT_EQ(screen.currentColour, 4);
  // Clearing keeps the current colour and makes the draw-string colour follow it, so the later
  // "r2" draws in 4, not 12.
  EXPECT_EQ(screen.drawStringColour, 4);
  EXPECT_EQ(screen.cursor, (TextCursor{1, 1}));
  // Scale and prefixes are gone: one unit is one pixel again, and the move draws.
  runDrawString(screen, "r2");
  EXPECT_EQ(screen.pen, (Pen{322, 240}));
  EXPECT_EQ(pixel(322, 240), 4);
}

TEST_F(GraphicsTest, SwitchingModesStartsAFreshScreen) {
  drawLine(screen, 0, 0, 100, 0, 9);
  setCurrentColour(screen, 4);
  runDrawString(screen, "ta90 n");

  setScreenMode(services, ScreenMode::Mode320x200x256);
  EXPECT_EQ(screen.frame.width, 320);
  EXPECT_EQ(screen.frame.height, 200);
  EXPECT_EQ(screen.frame.pixels.size(), 64000U);
  EXPECT_TRUE(allPixels(screen.frame, 0));
  EXPECT_EQ(screen.pen, (Pen{160, 100}));
  // Unlike clearing, a new mode drops the chosen colour 4 and starts both colours at 15.
  EXPECT_EQ(screen.currentColour, 15);
  EXPECT_EQ(screen.drawStringColour, 15);
  // "ta90 n" set a rotation and a no-move prefix, so a pen at 163, 100 shows both were dropped by
  // the mode switch.
  runDrawString(screen, "r3");  // neither rotated nor keeping the pen
  EXPECT_EQ(screen.pen, (Pen{163, 100}));
  EXPECT_EQ(screen.frame.at(163, 100), 15);
}

}  // namespace
}  // namespace duomaze
