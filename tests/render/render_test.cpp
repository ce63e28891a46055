/*
 * Checks the tile and figure drawers and drawLevel pixel by pixel on a 640x480 screen pre-filled
 * with colour 3, so any pixel a drawer touches stands out. Each cell (column, row) owns a 21-by-21
 * box whose left or top edge is 21 * index + 10, and the tests read pixels through offsets in that
 * box. Besides pixels, they check the current colour and pen each drawer leaves behind, since
 * later colour-less drawing uses them. The level tests fill a MazeGrid, run drawLevel and check
 * which cells were drawn and which start positions it wrote back into the monster and player
 * arrays.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/headless/HeadlessHost.h"
#include "render/DrawLevel.h"
#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/Graphics.h"

namespace duomaze {
namespace {

class RenderTest : public testing::Test {
 protected:
  RenderTest() {
    setScreenMode(services, ScreenMode::Mode640x480x16);
    // Colour 3 is never produced by the drawers tested here, so a pixel still at 3 proves it was
    // left alone; the floor and wall tests rely on this for the one-pixel margin around a box.
    screen().frame.pixels.assign(screen().frame.pixels.size(), 3);  // a colour nothing draws
  }
  ScreenState& screen() { return services.screen; }
  [[nodiscard]] int pixel(int x, int y) const { return services.screen.frame.at(x, y); }
  // The pixel at offset (dx, dy) of the box of cell (column, row).
  [[nodiscard]] int boxPixel(int column, int row, int dx, int dy) const {
    // Offsets run 0 to 20; for example, cell (4, 4) with offset (10, 8) is pixel (104, 102).
    return pixel(21 * column + 10 + dx, 21 * row + 10 + dy);
  }

  // host is declared before services so it is constructed first, because services is built from
  // it.
  HeadlessHost host;
  Services services{host};
};

struct BoxCase {
  int column;
  int row;
  int left;
  int top;
};

class CellBoxTest : public RenderTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(CellBoxTest, FloorAndWallCoverExactlyTheBox) {
  const BoxCase& box = GetParam();
  // Floor (7) is drawn first and the wall (8) then goes over the same box, so the second pass also
  // shows that the wall covers the floor completely.
  for (const int colour : {7, 8}) {
    if (colour == 7) {
      eraseCell(screen(), static_cast<float>(box.column), static_cast<float>(box.row));
    } else {
      drawWallTile(screen(), static_cast<float>(box.column), static_cast<float>(box.row));
    }
    EXPECT_EQ(screen().currentColour, colour);
    // The scan reaches one pixel beyond each side of the box, and those margin pixels must stay 3.
    // For cell (29, 21) the box ends at x 639, so the margin at x 640 is off the frame and
    // contains skips it.
    for (int y = box.top - 1; y <= box.top + 21; ++y) {
      for (int x = box.left - 1; x <= box.left + 21; ++x) {
        if (!screen().frame.contains(x, y)) continue;
        const bool inside =
            x >= box.left && x <= box.left + 20 && y >= box.top && y <= box.top + 20;
        ASSERT_EQ(pixel(x, y), inside ? colour : 3) << x << "," << y;
      }
    }
  }
}

// Expected corners follow 21 * index + 10: column 29 gives 619, row 21 gives 451, and cell (0, 0)
// starts at 10.
INSTANTIATE_TEST_SUITE_P(Boxes, CellBoxTest,
                         testing::Values(BoxCase{1, 1, 31, 31}, BoxCase{29, 21, 619, 451},
                                         BoxCase{0, 0, 10, 10}, BoxCase{5, 7, 115, 157}));

TEST_F(RenderTest, ExitTileIsAnOutlineOpenAtTheBottom) {
  // The exit is drawn over a wall, so pixels the exit leaves alone read 8 rather than the
  // fixture's 3.
  drawWallTile(screen(), 4, 4);
  // Colour 12 is set first to show that the exit ignores the current colour and replaces it with
  // 0.
  setCurrentColour(screen(), 12);
  drawExitTile(screen(), 4, 4);
  EXPECT_EQ(screen().currentColour, 0);
  // The pen ends at box offset (10, 8): the box of cell 4 starts at 94, so (104, 102) is the right
  // end of the hook stroke.
  EXPECT_EQ(screen().pen,
            (Pen{static_cast<std::int16_t>(21 * 4 + 20), static_cast<std::int16_t>(21 * 4 + 18)}));
  for (int dy = 10; dy <= 20; ++dy) {
    EXPECT_EQ(boxPixel(4, 4, 0, dy), 0) << "left post " << dy;
    EXPECT_EQ(boxPixel(4, 4, 20, dy), 0) << "right post " << dy;
  }
  EXPECT_EQ(boxPixel(4, 4, 10, 0), 0);  // top of the arch
  for (int dy = 8; dy <= 12; ++dy) EXPECT_EQ(boxPixel(4, 4, 5, dy), 0);
  for (int dx = 5; dx <= 10; ++dx) EXPECT_EQ(boxPixel(4, 4, dx, 8), 0);
  for (int dx = 1; dx <= 19; ++dx) EXPECT_EQ(boxPixel(4, 4, dx, 20), 8) << "open bottom " << dx;
  // Below the arch's ends only the posts and the hook are black.
  int black = 0;
  for (int dy = 11; dy <= 20; ++dy) {
    for (int dx = 0; dx <= 20; ++dx) black += boxPixel(4, 4, dx, dy) == 0 ? 1 : 0;
  }
  EXPECT_EQ(black, 10 + 10 + 2);  // posts below row 10, hook stroke rows 11 and 12
  // The arch is the upper half circle of radius 10 around the box centre.
  for (int dy = 0; dy <= 10; ++dy) {
    for (int dx = 0; dx <= 20; ++dx) {
      const int value = boxPixel(4, 4, dx, dy);
      if (value != 0) {
        EXPECT_EQ(value, 8);
        continue;
      }
      const bool onHook = (dx == 5 && dy >= 8) || (dy == 8 && dx >= 5 && dx <= 10);
      const int r2 = (dx - 10) * (dx - 10) + (dy - 10) * (dy - 10);
      // Squared distances from 81 to 110 around the centre (10, 10) accept radii from 9 up to
      // about 10.5, allowing for the rounding of the drawn circle; hook pixels are exempt.
      EXPECT_TRUE(onHook || (r2 >= 81 && r2 <= 110)) << dx << "," << dy;
    }
  }
}

struct Piece {
  int left, right, top, bottom;
};

// The parameter is the player's colour as a float, 0 or 6, and pixels are compared against its int
// value.
class PlayerFigureTest : public RenderTest, public testing::WithParamInterface<float> {};

TEST_P(PlayerFigureTest, PiecesAndGapsInThePlayersColour) {
  const float colour = GetParam();
  const int c = static_cast<int>(colour);
  eraseCell(screen(), 6, 6);
  drawPlayer(screen(), colour, 6, 6);
  // After drawing, the current colour is the floor colour 7, not the player's colour.
  EXPECT_EQ(screen().currentColour, 7);
  // Each Piece is an inclusive rectangle of box offsets {left, right, top, bottom}; for example,
  // {0, 11, 8, 8} is the row at dy 8 from dx 0 to 11.
  const Piece solid[] = {{4, 6, 7, 8},    {0, 11, 8, 8}, {0, 1, 8, 13},
                         {10, 11, 8, 13}, {3, 8, 8, 13}, {2, 3, 14, 20},
                         {7, 8, 14, 20},  {5, 5, 1, 7},  {2, 8, 4, 4}};
  for (const Piece& piece : solid) {
    for (int dy = piece.top; dy <= piece.bottom; ++dy) {
      for (int dx = piece.left; dx <= piece.right; ++dx) {
        EXPECT_EQ(boxPixel(6, 6, dx, dy), c) << dx << "," << dy;
      }
    }
  }
  // These pixels must still read floor 7: the gaps beside the body, between and beside the legs,
  // the whole strip from dx 12 rightwards, the top row and the pixels around the head.
  const Piece floor[] = {{2, 2, 9, 13},  {9, 9, 9, 13},  {12, 20, 0, 20}, {0, 20, 0, 0},
                         {4, 6, 14, 20}, {0, 1, 14, 20}, {9, 11, 14, 20}, {0, 1, 0, 7},
                         {2, 2, 1, 1},   {8, 8, 1, 1}};
  for (const Piece& piece : floor) {
    for (int dy = piece.top; dy <= piece.bottom; ++dy) {
      for (int dx = piece.left; dx <= piece.right; ++dx) {
        EXPECT_EQ(boxPixel(6, 6, dx, dy), 7) << dx << "," << dy;
      }
    }
  }
  // The head is a filled disc: every pixel within radius 3 of its centre.
  for (int dy = 1; dy <= 7; ++dy) {
    for (int dx = 2; dx <= 8; ++dx) {
      // A squared distance up to 8 from (5, 4) leaves out the four axis points at exactly 3, so
      // those are not checked here.
      if ((dx - 5) * (dx - 5) + (dy - 4) * (dy - 4) <= 8) {
        EXPECT_EQ(boxPixel(6, 6, dx, dy), c) << dx << "," << dy;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, PlayerFigureTest, testing::Values(0.0F, 6.0F));

TEST_F(RenderTest, MonsterLeavesItsCentreUncovered) {
  eraseCell(screen(), 3, 3);
  // The same monster is drawn once on floor and once on a wall to show that its centre keeps
  // whatever was there: 7 on the floor cell, 8 on the wall cell.
  drawMonster(screen(), 3, 3);
  drawWallTile(screen(), 5, 3);
  drawMonster(screen(), 5, 3);
  // The monster leaves the current colour at 10, which differs from its outer ring's 12.
  EXPECT_EQ(screen().currentColour, 10);
  EXPECT_EQ(boxPixel(3, 3, 10, 10), 7);
  EXPECT_EQ(boxPixel(5, 3, 10, 10), 8);
  // The midpoints of the box edges lie at distance 10 from the centre, on the outer ring in colour
  // 12.
  for (const auto& [dx, dy] : {std::pair{0, 10}, {20, 10}, {10, 0}, {10, 20}}) {
    EXPECT_EQ(boxPixel(3, 3, dx, dy), 12) << dx << "," << dy;
  }
  EXPECT_EQ(boxPixel(3, 3, 10, 9), 10);
  EXPECT_EQ(boxPixel(3, 3, 10, 3), 10);  // radius 7
  EXPECT_EQ(boxPixel(3, 3, 10, 2), 12);  // radius 8
  EXPECT_EQ(boxPixel(3, 3, 0, 0), 7);    // corners untouched
  drawLine(screen(), 0, 0, 0, 0);
  EXPECT_EQ(pixel(0, 0), 10);  // a colour-less line after a monster is light green
}

TEST_F(RenderTest, BonusIsASolidDiamond) {
  // Colour 4 beforehand checks that the bonus drawer leaves 7 regardless of the colour it found.
  setCurrentColour(screen(), 4);
  eraseCell(screen(), 8, 2);
  drawBonus(screen(), 8, 2);
  EXPECT_EQ(screen().currentColour, 7);
  for (int dy = 0; dy <= 20; ++dy) {
    for (int dx = 0; dx <= 20; ++dx) {
      // The diamond has its centre at dx 11, dy 10 with a taxicab radius of 7, one pixel right of
      // the box centre.
      const bool inside = std::abs(dx - 11) + std::abs(dy - 10) <= 7;
      EXPECT_EQ(boxPixel(8, 2, dx, dy), inside ? 14 : 7) << dx << "," << dy;
    }
  }
  // The pen ends at box offset (11, 9): box left 178 plus 11 is 189, and box top 52 plus 9 is 61,
  // one row above the diamond's centre.
  EXPECT_EQ(screen().pen,
            (Pen{static_cast<std::int16_t>(21 * 8 + 21), static_cast<std::int16_t>(21 * 2 + 19)}));
}

class DrawLevelTest : public RenderTest {
 protected:
  // drawLevel takes the whole services, reads grid and writes the start positions it finds into
  // monsters and players.
  void draw() { drawLevel(services, grid, monsters, players); }
  MazeGrid grid;
  // These start zero-initialised, so a test can tell an untouched entry from one that drawLevel
  // wrote.
  std::array<CellPosition, 3> monsters{};
  std::array<CellPosition, 2> players{};
};

TEST_F(DrawLevelTest, BlankLevelIsFloorEverywhereAndWritesNoPosition) {
  // These preset positions must survive when no start marker is found.
  players = {{{4, 4}, {5, 5}}};
  // Blanks, upper-case A and P and the digit 4 are not drawn as anything, so the whole frame ends
  // as floor colour 7.
  for (int x = 1; x <= 29; ++x) grid.setCell(x, 3, " ");
  grid.setCell(2, 2, "A");
  grid.setCell(3, 2, "P");
  grid.setCell(4, 2, "4");
  draw();
  // Every pixel being 7 also shows that drawLevel fills the background, replacing the fixture's 3.
  for (const std::uint8_t value : screen().frame.pixels) ASSERT_EQ(value, 7);
  EXPECT_EQ(players[0], (CellPosition{4, 4}));
  EXPECT_EQ(players[1], (CellPosition{5, 5}));
  EXPECT_EQ(monsters[0], (CellPosition{0, 0}));
}

TEST_F(DrawLevelTest, EveryKindDrawsAndTheLastCopyInTheScanGivesThePosition) {
  // There are three copies of p, and the scan runs column by column (x outer, y inner), so the
  // order is (2, 20), (3, 5), (3, 9), and the last one, (3, 9), goes to players[0].
  grid.setCell(3, 5, "p");
  grid.setCell(3, 9, "p");
  grid.setCell(2, 20, "p");
  grid.setCell(10, 10, "q");
  grid.setCell(12, 3, "1");
  grid.setCell(13, 3, "3");
  grid.setCell(1, 1, "f");
  grid.setCell(29, 21, "a");
  grid.setCell(20, 20, "s");
  // The grid holds no 2, so monsters[1] must keep this preset value.
  monsters[1] = {7, 7};
  draw();
  EXPECT_EQ(players[0], (CellPosition{3, 9}));
  EXPECT_EQ(players[1], (CellPosition{10, 10}));
  EXPECT_EQ(monsters[0], (CellPosition{12, 3}));
  EXPECT_EQ(monsters[1], (CellPosition{7, 7}));
  EXPECT_EQ(monsters[2], (CellPosition{13, 3}));
  EXPECT_EQ(boxPixel(3, 5, 5, 4), 0);  // every copy of p is drawn
  EXPECT_EQ(boxPixel(2, 20, 5, 4), 0);
  // q draws the second player in colour 6.
  EXPECT_EQ(boxPixel(10, 10, 5, 4), 6);
  // A 1 draws a monster: ring colour 12 at the box edge and floor at its centre.
  EXPECT_EQ(boxPixel(12, 3, 0, 10), 12);
  EXPECT_EQ(boxPixel(12, 3, 10, 10), 7);
  // f is a wall, a is an exit (post pixel 0) and s is a bonus (diamond colour 14).
  EXPECT_EQ(boxPixel(1, 1, 10, 10), 8);
  EXPECT_EQ(boxPixel(29, 21, 0, 20), 0);
  EXPECT_EQ(boxPixel(20, 20, 11, 10), 14);
  // The grid keeps its start markers.
  EXPECT_EQ(grid.cellAt(3, 5), "p");
  // The exit in the last column, bottom row, was drawn last.
  EXPECT_EQ(screen().currentColour, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Column 0 and row 0 boxes (10 to 30) and everything from y 472 below row 21's box stay
      // floor, even with cells drawn next to them.
      if (x <= 30 || y <= 30 || y >= 472) {
        ASSERT_EQ(pixel(x, y), 7) << x << "," << y;
      }
    }
  }
}

TEST_F(DrawLevelTest, CurrentColourIsTheOneTheLastDrawingLeft) {
  // With the monster on the last scanned cell, its 10 is the colour left behind.
  grid.setCell(29, 21, "1");
  draw();
  EXPECT_EQ(screen().currentColour, 10);
  grid.setCell(28, 21, "f");
  // An empty cell draws nothing, so the wall at (28, 21) becomes the last drawing and leaves 8.
  grid.setCell(29, 21, "");
  draw();  // the mode is already 640x480: the switch changes nothing
  EXPECT_EQ(screen().currentColour, 8);
  // A bonus as the last drawing leaves 7.
  grid.setCell(28, 21, "s");
  draw();
  EXPECT_EQ(screen().currentColour, 7);
}

}  // namespace
}  // namespace duomaze
