#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/TerminalPainter.h"

namespace duomaze {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

CellGrid blankGrid() {
  CellGrid grid(10, 4);
  for (TerminalCell& cell : grid.cells) {
    cell = {U' ', 0, 0};
  }
  return grid;
}

std::string paint(TerminalPainter& painter, const CellGrid& grid) {
  std::string out;
  painter.paint(grid, out);
  return out;
}

TEST(TerminalPainter, FirstPaintClearsAndWritesEveryCell) {
  TerminalPainter painter(ColourDepth::TrueColour);
  const std::string out = paint(painter, blankGrid());
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0U);
  // Every row begins with a cursor move and holds its ten blanks; the paper is set once.
  EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[1;1H\x1b[48;2;0;0;0m" + std::string(10, ' ') + "\x1b[2;1H" +
                     std::string(10, ' ') + "\x1b[3;1H" + std::string(10, ' ') + "\x1b[4;1H" +
                     std::string(10, ' '));
}

TEST(TerminalPainter, WritesOnlyWhatChanged) {
  TerminalPainter painter(ColourDepth::TrueColour);
  CellGrid grid = blankGrid();
  paint(painter, grid);
  EXPECT_EQ(paint(painter, grid), "");

  grid.at(4, 2) = {kUpperHalfBlock, kRed, kBlue};
  EXPECT_EQ(paint(painter, grid), "\x1b[3;5H\x1b[38;2;255;0;0;48;2;0;0;255m\u2580");

  // Two neighbours in the colours in force: one cursor move, no colours.
  grid.at(6, 3) = {kUpperHalfBlock, kRed, kBlue};
  grid.at(7, 3) = {kUpperHalfBlock, kRed, kBlue};
  EXPECT_EQ(paint(painter, grid), "\x1b[4;7H\u2580\u2580");

  // A blank whose ink alone changed looks the same: nothing to write.
  grid.at(3, 0) = {U' ', kRed, 0};
  EXPECT_EQ(paint(painter, grid), "");

  // A blank needs only its paper; the ink in force stays.
  grid.at(0, 0) = {U' ', kBlue, kBlue};
  grid.at(1, 0) = {U'A', kBlue, kRed};
  EXPECT_EQ(paint(painter, grid), "\x1b[1;1H \x1b[38;2;0;0;255;48;2;255;0;0mA");
}

TEST(TerminalPainter, SavesColoursAndCursorMoves) {
  TerminalPainter painter(ColourDepth::TrueColour);
  CellGrid grid = blankGrid();
  grid.at(1, 1) = {kUpperHalfBlock, kRed, kBlue};
  paint(painter, blankGrid());
  EXPECT_EQ(paint(painter, grid), "\x1b[2;2H\x1b[38;2;255;0;0;48;2;0;0;255m\u2580");
  // Red ink on blue paper in force: blue over red is the lower half block, without a colour.
  // Three cells on along the row, a move forward is shorter than one to the place.
  grid.at(5, 1) = {kUpperHalfBlock, kBlue, kRed};
  EXPECT_EQ(paint(painter, grid), "\x1b[3C\u2584");
  // The cursor stays where the last paint left it; a new row needs the place.
  grid.at(6, 1) = {kUpperHalfBlock, kRed, kBlue};
  grid.at(0, 3) = {kUpperHalfBlock, kRed, kBlue};
  EXPECT_EQ(paint(painter, grid), "\u2580\x1b[4;1H\u2580");
}

// Between two changed cells on a row, the unchanged ones are written again when they need no
// colour and cost fewer bytes than the move over them.
TEST(TerminalPainter, RewritesShortGapsInTheColoursInForce) {
  TerminalPainter painter(ColourDepth::TrueColour);
  CellGrid grid = blankGrid();
  paint(painter, grid);
  grid.at(1, 1) = {U'A', kRed, 0};
  grid.at(3, 1) = {U'A', kRed, 0};
  grid.at(5, 1) = {U' ', kBlue, kBlue};
  grid.at(6, 1) = {U'A', kRed, 0};
  EXPECT_EQ(paint(painter, grid),
            "\x1b[2;2H\x1b[38;2;255;0;0mA A \x1b[48;2;0;0;255m \x1b[48;2;0;0;0mA");
  // The gap holds a cell of another paper: moved over.
  grid.at(1, 1) = {U'B', kRed, 0};
  grid.at(6, 1) = {U'B', kRed, 0};
  EXPECT_EQ(paint(painter, grid), "\x1b[2;2HB\x1b[4CB");
  // Five blanks cost more than the move over them.
  grid.at(0, 3) = {U'C', kRed, 0};
  grid.at(6, 3) = {U'C', kRed, 0};
  EXPECT_EQ(paint(painter, grid), "\x1b[4;1HC\x1b[5CC");
}

TEST(TerminalPainter, ForgettingPaintsEverythingAgain) {
  TerminalPainter painter(ColourDepth::TrueColour);
  const CellGrid grid = blankGrid();
  const std::string first = paint(painter, grid);
  painter.forget();
  EXPECT_EQ(paint(painter, grid), first);
  // Another size is a new screen too.
  EXPECT_EQ(paint(painter, CellGrid(2, 1)).rfind("\x1b[0m\x1b[2J", 0), 0U);
}

TEST(TerminalPainter, SixteenColoursUseTheClassicCodes) {
  TerminalPainter painter(ColourDepth::Sixteen);
  CellGrid grid(2, 1);
  grid.at(0, 0) = {kUpperHalfBlock, 0xAAAAAA, 0x555555};  // the floor over the wall
  grid.at(1, 0) = {kUpperHalfBlock, 0xFFFF55, 0x0000AA};
  EXPECT_EQ(paint(painter, grid), "\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;100m\u2580\x1b[93;44m\u2580");
}

TEST(TerminalPainter, NearestClassicColour) {
  // The game's sixteen colours, in its order, each find their own.
  const std::uint32_t game[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const int terminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(nearestClassicColour(game[i]), terminal[i]) << i;
  }
  EXPECT_EQ(nearestClassicColour(0x101010), 0);
  EXPECT_EQ(nearestClassicColour(0xF0F0F0), 15);
}

TEST(TerminalPainter, DepthFromColorterm) {
  EXPECT_EQ(colourDepthFor("truecolor"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor("24bit"), ColourDepth::TrueColour);
  EXPECT_EQ(colourDepthFor(nullptr), ColourDepth::Sixteen);
  EXPECT_EQ(colourDepthFor("yes"), ColourDepth::Sixteen);
}

}  // namespace
}  // namespace duomaze
