/*
 * Checks how the delay after a pass is counted and what a single playPass call does on a headless
 * host. The fixture draws a level into an empty grid, then puts player 1 at (5, 5) and player 2 at
 * (9, 9). Each test drives passes with pressed keys, edited cells or set health, and reads the
 * outcome from the state, the frame and the random seed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/PlayPass.h"
#include "hosts/headless/HeadlessHost.h"
#include "render/DrawLevel.h"
#include "screen/Graphics.h"

namespace duomaze {
namespace {

TEST(DelaySteps, CountLikeTheLoopFromOneUpToTheSpeed) {
  EXPECT_EQ(delayStepsFor(0.0F), 0U);
  EXPECT_EQ(delayStepsFor(-5.0F), 0U);
  // Only whole steps count: 0.99 gives none and 10.5 gives ten, as a loop from 1 while the counter
  // stays at or below the speed.
  EXPECT_EQ(delayStepsFor(0.99F), 0U);
  EXPECT_EQ(delayStepsFor(1.0F), 1U);
  EXPECT_EQ(delayStepsFor(10.5F), 10U);
  EXPECT_EQ(delayStepsFor(1000000.0F), 1000000U);
  EXPECT_EQ(delayStepsFor(16777216.0F), 16777216U);  // where a single-precision counter stalls
  // Speeds past the 64-bit range give its largest value instead of overflowing.
  EXPECT_EQ(delayStepsFor(1e30F), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(delayStepsFor(std::numeric_limits<float>::max()),
            std::numeric_limits<std::uint64_t>::max());
}

class FramePassTest : public testing::Test {
 protected:
  FramePassTest() {
    // The players are placed after the level is drawn, so the drawing sees the state's own
    // starting positions.
    drawLevel(services, grid, state.monsters, state.players);
    state.players = {{{5, 5}, {9, 9}}};
  }
  bool pass() { return playPass(services, grid, state, observer); }

  HeadlessHost host;
  Services services{host};
  MazeGrid grid;
  GameState state;
  GameObserver observer;
};

TEST_F(FramePassTest, HealthLinesStandAtTheirColumns) {
  state.health = {-1.0F, 0.0F};
  setCurrentColour(services.screen, 7);
  pass();
  // Row 1: the minus sign in column 29, the digit in column 30 (cells 8 pixels wide).
  const IndexedFrame& frame = services.screen.frame;
  const auto cellHasInk = [&](int row, int column) {
    // A text cell is 8 by 16 pixels; row 1, column 29 covers x 224 to 231 and y 0 to 15.
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
      for (int x = (column - 1) * 8; x < column * 8; ++x) {
        if (frame.at(x, y) == 7) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(cellHasInk(1, 29));  // "-"
  EXPECT_TRUE(cellHasInk(1, 30));  // "1"
  EXPECT_FALSE(cellHasInk(1, 28));
  EXPECT_FALSE(cellHasInk(1, 31));
  EXPECT_FALSE(cellHasInk(2, 29));  // " 0": the blank first
  EXPECT_TRUE(cellHasInk(2, 30));
  EXPECT_TRUE(cellHasInk(1, 1));  // "P"
  EXPECT_EQ(services.screen.cursor, (TextCursor{3, 1}));
}

TEST_F(FramePassTest, EndsOnEscapeExitOrHealthBelowZero) {
  EXPECT_FALSE(pass());
  host.pressKey("\x1b");
  EXPECT_TRUE(pass());
  EXPECT_EQ(state.keyString, "\x1b");
  // The Escape is not carried into the next pass: with no new key the game goes on.
  EXPECT_FALSE(pass());
  grid.setCell(9, 9, "a");
  // A cell holding "a" is taken as an exit.
  EXPECT_TRUE(pass());  // player 2 on an exit
  grid.setCell(9, 9, "");
  state.health[1] = -1.0F;
  EXPECT_TRUE(pass());
}

TEST_F(FramePassTest, TwoPressesInOnePassAreHandledInTwoPasses) {
  host.pressKey("6");
  host.pressKey("6");
  pass();
  // Key "6" moves player 1 one column right, from x 5 to x 6; the second press waits for the next
  // pass.
  EXPECT_EQ(state.players[0], (CellPosition{6, 5}));
  pass();
  EXPECT_EQ(state.players[0], (CellPosition{7, 5}));
  pass();
  // Both presses are used up, so the third pass finds no key.
  EXPECT_EQ(state.keyString, "");
}

TEST_F(FramePassTest, MonstersInColumnZeroAreNeverStepped) {
  state.monsterParameters = {{{5, 1}, {5, 1}, {5, 1}}};
  // Only the monster at (12, 12) is in play; the two in column zero cost no draws and stay where
  // they are.
  state.monsters = {{{0, 0}, {0, 7}, {12, 12}}};
  const RandomGenerator before = services.random;
  pass();
  RandomGenerator expected = before;
  expected.nextRandom();
  expected.nextRandom();  // one monster in play: two draws
  EXPECT_EQ(services.random.seed(), expected.seed());
  EXPECT_EQ(state.monsters[1], (CellPosition{0, 7}));
}

}  // namespace
}  // namespace duomaze
