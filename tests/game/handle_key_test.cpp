/*
 * Checks handleKey, which moves one of two players a cell per key, keeps them on the field, lets
 * walls block only the destination cell and collects bonuses. Each test places both players,
 * optionally sets grid cells, presses keys and then reads the players, their health and the grid
 * back from the fixture's state.
 */
#include <gtest/gtest.h>

#include "game/HandleKey.h"
#include "hosts/headless/HeadlessHost.h"
#include "screen/Graphics.h"
#include "screen/Services.h"

namespace duomaze {
namespace {

// Extended keys arrive as a zero byte then the PC scan code: H up, P down, K left, M right.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
const std::string kLeft("\0K", 2);
const std::string kRight("\0M", 2);

class HandleKeyTest : public testing::Test {
 protected:
  // The 640x480x16 mode is set before any key, since handleKey is given services.screen.
  HandleKeyTest() { setScreenMode(services, ScreenMode::Mode640x480x16); }

  // Positions are {column, row}; rows grow downwards, as "8" taking {10, 10} to {10, 9} shows.
  void place(CellPosition player1, CellPosition player2) { state.players = {player1, player2}; }
  void press(std::string_view key) { handleKey(services.screen, grid, state, key); }

  HeadlessHost host;
  Services services{host};
  MazeGrid grid;
  GameState state;
};

struct StepCase {
  std::string key;
  CellPosition player1After;
  CellPosition player2After;
};

class KeyTableTest : public HandleKeyTest, public testing::WithParamInterface<StepCase> {};

TEST_P(KeyTableTest, MovesOnePlayerOneCell) {
  place({10, 10}, {20, 10});
  press(GetParam().key);
  EXPECT_EQ(state.players[0], GetParam().player1After);
  EXPECT_EQ(state.players[1], GetParam().player2After);
}

// Player 1 moves with arrows and digits 1 to 9, where "5" steps down like "2"; player 2 uses w, a,
// d, s or x, and q, e, y, c for diagonals; upper case, Escape, Home, End and a lone zero byte move
// nobody.
INSTANTIATE_TEST_SUITE_P(
    AllKeys, KeyTableTest,
    testing::Values(StepCase{kUp, {10, 9}, {20, 10}}, StepCase{kDown, {10, 11}, {20, 10}},
                    StepCase{kLeft, {9, 10}, {20, 10}}, StepCase{kRight, {11, 10}, {20, 10}},
                    StepCase{"8", {10, 9}, {20, 10}}, StepCase{"2", {10, 11}, {20, 10}},
                    StepCase{"5", {10, 11}, {20, 10}}, StepCase{"6", {11, 10}, {20, 10}},
                    StepCase{"4", {9, 10}, {20, 10}}, StepCase{"7", {9, 9}, {20, 10}},
                    StepCase{"9", {11, 9}, {20, 10}}, StepCase{"1", {9, 11}, {20, 10}},
                    StepCase{"3", {11, 11}, {20, 10}}, StepCase{"w", {10, 10}, {20, 9}},
                    StepCase{"x", {10, 10}, {20, 11}}, StepCase{"s", {10, 10}, {20, 11}},
                    StepCase{"d", {10, 10}, {21, 10}}, StepCase{"a", {10, 10}, {19, 10}},
                    StepCase{"q", {10, 10}, {19, 9}}, StepCase{"e", {10, 10}, {21, 9}},
                    StepCase{"y", {10, 10}, {19, 11}}, StepCase{"c", {10, 10}, {21, 11}},
                    // Keys that match no row move nobody.
                    StepCase{"W", {10, 10}, {20, 10}}, StepCase{"A", {10, 10}, {20, 10}},
                    StepCase{"D", {10, 10}, {20, 10}}, StepCase{"\x1b", {10, 10}, {20, 10}},
                    StepCase{std::string("\0G", 2), {10, 10}, {20, 10}},  // Home
                    StepCase{std::string("\0O", 2), {10, 10}, {20, 10}},  // End
                    StepCase{"z", {10, 10}, {20, 10}}, StepCase{"H", {10, 10}, {20, 10}},
                    StepCase{std::string("\0", 1), {10, 10}, {20, 10}}));

TEST_F(HandleKeyTest, TheFieldsEdgeClampsAndTurnsDiagonalsStraight) {
  // Column 1 is the leftmost cell a player can reach.
  place({1, 5}, {29, 5});
  press("4");
  EXPECT_EQ(state.players[0], (CellPosition{1, 5}));
  place({29, 5}, {1, 1});
  press("9");
  // At column 29, "9" loses its rightward part and becomes a step straight up.
  EXPECT_EQ(state.players[0], (CellPosition{29, 4}));
  press("q");
  EXPECT_EQ(state.players[1], (CellPosition{1, 1}));
  place({5, 21}, {5, 1});
  // Row 21 is the lowest a player can reach, and row 1 the highest.
  press("2");
  press("w");
  EXPECT_EQ(state.players[0], (CellPosition{5, 21}));
  EXPECT_EQ(state.players[1], (CellPosition{5, 1}));
}

TEST_F(HandleKeyTest, OnlyTheDestinationCellCanBlock) {
  // Lowercase "f" is a wall here.
  grid.setCell(11, 10, "f");
  grid.setCell(10, 9, "f");
  place({10, 10}, {20, 20});
  press("9");  // diagonal between two walls meeting at a corner: (11, 9) is free
  EXPECT_EQ(state.players[0], (CellPosition{11, 9}));

  place({10, 10}, {20, 20});
  grid.setCell(11, 11, "f");
  press("3");  // into a wall: the step is undone
  EXPECT_EQ(state.players[0], (CellPosition{10, 10}));
  // The wall at (11, 10) still blocks a straight step right.
  press(kRight);
  EXPECT_EQ(state.players[0], (CellPosition{10, 10}));

  // Bonus letters, digits, upper case "F" and a blank all let a player in.
  for (const char* kind : {"a", "s", "p", "q", "1", "F", " "}) {
    grid.setCell(9, 10, kind);
    place({10, 10}, {20, 20});
    press("4");
    EXPECT_EQ(state.players[0], (CellPosition{9, 10})) << "into \"" << kind << "\"";
  }
}

TEST_F(HandleKeyTest, ABonusIsCollectedOnce) {
  // An "s" cell is a bonus that sets the health of whoever enters to 1.
  grid.setCell(11, 10, "s");
  place({10, 10}, {20, 20});
  press("6");
  EXPECT_EQ(state.health[0], 1.0F);
  // Collecting it turns the cell into a blank.
  EXPECT_EQ(grid.cellAt(11, 10), " ");
  press("4");
  press("6");
  // Walking off and back finds a blank, so health stays at 1.
  EXPECT_EQ(state.health[0], 1.0F);
  // Player 2 gained nothing from player 1's bonus.
  EXPECT_EQ(state.health[1], 0.0F);
}

TEST_F(HandleKeyTest, APlayerCarriedOntoABonusCollectsItWhateverTheKey) {
  grid.setCell(20, 20, "s");
  place({10, 10}, {20, 20});
  press(kLeft);  // player 1's key; player 2's section still runs its bonus test
  EXPECT_EQ(state.health[1], 1.0F);
  EXPECT_EQ(grid.cellAt(20, 20), " ");
}

TEST_F(HandleKeyTest, APlayerStillAtTheOriginIsClampedOntoTheField) {
  // A player at {0, 0} is pulled to {1, 1} even by a key that moves nobody.
  place({5, 5}, {0, 0});
  press("z");
  EXPECT_EQ(state.players[1], (CellPosition{1, 1}));

  // With a wall at {1, 1} the pull is undone like a blocked step, and the player stays at {0, 0}.
  grid.setCell(1, 1, "f");
  place({5, 5}, {0, 0});
  press("z");
  EXPECT_EQ(state.players[1], (CellPosition{0, 0}));
}

}  // namespace
}  // namespace duomaze
