// drawLevel, which draws the walls row by row first, against the plain scan cell by cell: the
// same pixels, pen, colours and positions, for the shipped levels and for random grids.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "hosts/headless/HeadlessHost.h"
#include "maze/LoadLevel.h"
#include "render/DrawLevel.h"
#include "screen/Graphics.h"
#include "support/ScreenCompare.h"

namespace duomaze {
namespace {

struct Drawn {
  explicit Drawn(bool byRows) : rows(byRows) {}
  void draw(const MazeGrid& grid) {
    if (rows) {
      drawLevel(services, grid, monsters, players);
    } else {
      drawLevelPlain(services, grid, monsters, players);
    }
  }
  bool rows;
  HeadlessHost host;
  Services services{host};
  std::array<CellPosition, 3> monsters{{{2, 3}, {4, 5}, {6, 7}}};
  std::array<CellPosition, 2> players{{{8, 9}, {10, 11}}};
};

void expectSame(const Drawn& rows, const Drawn& plain, const std::string& where) {
  testing_support::expectSameScreen(rows.services.screen, plain.services.screen, where);
  EXPECT_EQ(rows.monsters, plain.monsters) << where;
  EXPECT_EQ(rows.players, plain.players) << where;
}

TEST(DrawLevelRowsTest, ShippedLevelsInTheirChainAreDrawnAsCellByCell) {
  Drawn rows(true);
  Drawn plain(false);
  HeadlessHost host;
  Services loader(host, DUOMAZE_SHIPPED_DATA_DIR);
  std::string file = "lvl01.dat";
  int levels = 0;
  while (!file.empty() && levels < 100) {
    const std::string name = file;
    MazeGrid grid;
    MonsterParameterSet parameters{};
    loadLevel(loader, grid, file, parameters);
    rows.draw(grid);
    plain.draw(grid);
    expectSame(rows, plain, name);
    ++levels;
  }
  EXPECT_GE(levels, 2);
}

// Random grids, each kind and the cells that draw nothing mixed in several proportions; the
// last drawing cell of the scan is a wall in some and a figure or tile in others.
TEST(DrawLevelRowsTest, RandomGridsAreDrawnAsCellByCell) {
  const std::array<std::string, 13> kinds = {"f", "a", "p", "q", "1",  "2", "3",
                                             "s", " ", "",  "F", "ff", "x"};
  std::mt19937 random(5);
  Drawn rows(true);
  Drawn plain(false);
  int endingOnAWall = 0;
  for (int trial = 0; trial < 40; ++trial) {
    std::uniform_int_distribution<std::size_t> pick(0, kinds.size() - 1);
    std::bernoulli_distribution wall(trial % 4 / 4.0);
    MazeGrid grid;
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      for (int row = kFirstRow; row <= kLastRow; ++row) {
        grid.setCell(column, row, wall(random) ? "f" : kinds[pick(random)]);
      }
    }
    endingOnAWall += grid.cellAt(kLastColumn, kLastRow) == "f" ? 1 : 0;
    rows.draw(grid);
    plain.draw(grid);
    expectSame(rows, plain, "trial " + std::to_string(trial));
  }
  EXPECT_GT(endingOnAWall, 0);
  EXPECT_LT(endingOnAWall, 40);
}

}  // namespace
}  // namespace duomaze
