#include "render/DrawLevel.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "maze/FigureStarts.h"
#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"
#include "screen/Raster.h"

namespace duomaze {

namespace {

constexpr const char* kFloorString = "bl5 bd5 p7,8";

// Switches to the playing screen, clears it and paints the floor. The fill's border colour 8
// is nowhere on the cleared screen, so the floor colour covers all of it, the margins included.
void paintFloor(Services& services) {
  setScreenMode(services, ScreenMode::Mode640x480x16);
  clearScreen(services);
  runDrawString(services.screen, kFloorString);
}

// The same, setting each pixel once: the cleared pixels would not show through the floor, and
// the fill, which finds no pixel of its border colour, sets them all.
void paintFloorAtOnce(Services& services) {
  constexpr std::uint8_t kFloorColour = 7;
  setScreenMode(services, ScreenMode::Mode640x480x16);
  clearScreenExceptPixels(services);
  ScreenState& screen = services.screen;
  runDrawString(screen, std::string_view(kFloorString).substr(0, 7));  // the moves: "bl5 bd5"
  screen.drawStringColour = kFloorColour;
  std::fill(screen.frame.pixels.begin(), screen.frame.pixels.end(), kFloorColour);
  screen.frame.markChanged();
}

// Draws the cells of the field in the scan's order, column by column, each top to bottom; the
// walls too unless they are drawn already. Returns the last cell of the scan that draws
// anything when that is a wall.
std::optional<CellPosition> drawCells(ScreenState& screen, const MazeGrid& grid, bool wallsDrawn) {
  std::optional<CellPosition> lastWall;
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      // A kind is its whole content: only one-character cells can draw anything.
      const std::string& kind = grid.cellAt(column, row);
      if (kind.size() != 1) {
        continue;
      }
      const auto x = static_cast<float>(column);
      const auto y = static_cast<float>(row);
      switch (kind[0]) {
        case cell::kExit[0]:
          drawExitTile(screen, x, y);
          break;
        case cell::kWall[0]:
          if (!wallsDrawn) {
            drawWallTile(screen, x, y);
          }
          lastWall = CellPosition{x, y};
          continue;
        case cell::kPlayer1[0]:
          eraseCell(screen, x, y);
          drawPlayer(screen, kPlayer1Colour, x, y);
          break;
        case cell::kPlayer2[0]:
          eraseCell(screen, x, y);
          drawPlayer(screen, kPlayer2Colour, x, y);
          break;
        case cell::kMonster1[0]:
        case cell::kMonster2[0]:
        case cell::kMonster3[0]:
          drawMonster(screen, x, y);
          break;
        case cell::kBonus[0]:
          eraseCell(screen, x, y);
          drawBonus(screen, x, y);
          break;
        default:
          continue;
      }
      lastWall.reset();
    }
  }
  return lastWall;
}

// Every wall tile of the field, one frame row at a time; neighbouring walls on a row make one
// run. Nothing else changes: no colour, no pen.
void drawWallRows(ScreenState& screen, const MazeGrid& grid) {
  constexpr std::uint8_t kWallColour = 8;
  constexpr int kSpan = static_cast<int>(kCellSpan);
  struct Run {
    int left;
    int right;
  };
  std::array<Run, kLastColumn> runs{};
  screen.frame.markChanged();
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    std::size_t count = 0;
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      if (grid.cellAt(column, row) != cell::kWall) {
        continue;
      }
      const int first = column;
      while (column < kLastColumn && grid.cellAt(column + 1, row) == cell::kWall) {
        ++column;
      }
      runs[count++] = {static_cast<int>(cellLeft(static_cast<float>(first))),
                       static_cast<int>(cellLeft(static_cast<float>(column))) + kSpan};
    }
    const int top = static_cast<int>(cellTop(static_cast<float>(row)));
    for (int y = top; y <= top + kSpan; ++y) {
      for (std::size_t run = 0; run < count; ++run) {
        fillRowClipped(screen.frame, y, runs[run].left, runs[run].right, kWallColour);
      }
    }
  }
}

}  // namespace

void drawLevel(Services& services, const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
               std::array<CellPosition, 2>& players) {
  paintFloorAtOnce(services);
  drawWallRows(services.screen, grid);
  // The screen state after the scan is what its last drawing cell left; when that is a wall,
  // drawing that one again leaves it so and changes no pixel. The health lines print in that
  // colour (docs/NOT-BUGS.md: "The health lines can be invisible at the start of a level").
  if (const std::optional<CellPosition> lastWall = drawCells(services.screen, grid, true)) {
    drawWallTile(services.screen, lastWall->column, lastWall->row);
  }
  placeFigures(grid, monsters, players);
}

void drawLevelPlain(Services& services, const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
                    std::array<CellPosition, 2>& players) {
  paintFloor(services);
  drawCells(services.screen, grid, false);
  placeFigures(grid, monsters, players);
}

}  // namespace duomaze
