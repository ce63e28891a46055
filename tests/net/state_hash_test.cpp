#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/StateHash.h"

namespace duomaze {
namespace {

struct Fixture {
  GameState state;
  MazeGrid grid;
  KeyboardBuffer keyboard;
  std::string level = "lvl01.dat";
  int pass = 7;
  std::uint32_t seed = 0x050000;

  Fixture() {
    state.health = {1.5F, 0.0F};
    state.players = {CellPosition{2, 19}, CellPosition{4, 20}};
    state.monsters = {CellPosition{15, 4}, CellPosition{0, 0}, CellPosition{0, 0}};
    grid.setCell(3, 3, "f");
    keyboard.keyPressed("w");
  }
  [[nodiscard]] std::uint32_t hash() const {
    return stateHash(HashedPass{pass, level, seed, &keyboard}, state, grid);
  }
};

// One change of each thing the hash covers must change it.
TEST(StateHash, EveryPartOfTheStateCounts) {
  const std::uint32_t before = Fixture().hash();
  const std::vector<std::pair<const char*, std::function<void(Fixture&)>>> changes = {
      {"pass", [](Fixture& f) { ++f.pass; }},
      {"level", [](Fixture& f) { f.level = "lvl02.dat"; }},
      {"health 1", [](Fixture& f) { f.state.health[0] = 1.25F; }},
      {"health -0", [](Fixture& f) { f.state.health[1] = -0.0F; }},
      {"player 1 column", [](Fixture& f) { f.state.players[0].column = 3; }},
      {"player 2 row", [](Fixture& f) { f.state.players[1].row = 21; }},
      {"monster 3", [](Fixture& f) { f.state.monsters[2].column = 1; }},
      {"seed", [](Fixture& f) { f.seed += 1; }},
      {"a press more", [](Fixture& f) { f.keyboard.keyPressed("a"); }},
      {"a press taken", [](Fixture& f) { static_cast<void>(f.keyboard.take()); }},
      {"a cell", [](Fixture& f) { f.grid.setCell(3, 3, "F"); }},
      {"a cell's text", [](Fixture& f) { f.grid.setCell(5, 5, " "); }},
  };
  for (const auto& [what, change] : changes) {
    Fixture changed;
    change(changed);
    EXPECT_NE(changed.hash(), before) << what;
  }
  EXPECT_EQ(Fixture().hash(), before);
}

// The bytes of a press and of the next cell cannot run together: "ab" then "" differs from "a"
// then "b".
TEST(StateHash, TextsAreEndedByZeroBytes) {
  Fixture joinedCells;
  joinedCells.grid.setCell(0, 0, "ab");
  Fixture splitCells;
  splitCells.grid.setCell(0, 0, "a");
  splitCells.grid.setCell(0, 1, "b");
  EXPECT_NE(joinedCells.hash(), splitCells.hash());
}

TEST(StateHash, EmptyStateHasItsFixedValue) {
  // FNV-1a 32 of the bytes the protocol lists for an empty state, worked out independently:
  // pass 0, "" and 0, eight zero words of figures and two of health, the seed 0, no presses,
  // and 961 empty cells.
  std::uint32_t expected = 2166136261U;
  const auto add = [&](std::uint8_t byte) {
    expected ^= byte;
    expected *= 16777619U;
  };
  for (int i = 0; i < 4; ++i) add(0);       // pass
  add(0);                                   // the level's name ended
  for (int i = 0; i < 4 * 12; ++i) add(0);  // healths, figures
  for (int i = 0; i < 4; ++i) add(0);       // seed
  for (int i = 0; i < 4; ++i) add(0);       // no presses
  for (int i = 0; i < 31 * 31; ++i) add(0);
  const GameState state;
  const MazeGrid grid;
  EXPECT_EQ(stateHash(HashedPass{0, "", 0, nullptr}, state, grid), expected);
  EXPECT_EQ(stateHashText(0x0badf00dU), "0badf00d");
}

}  // namespace
}  // namespace duomaze
