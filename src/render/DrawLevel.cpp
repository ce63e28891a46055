#include "render/DrawLevel.h"

#include "maze/FigureStarts.h"
#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"

namespace duomaze {

void drawLevel(Services& services, const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
               std::array<CellPosition, 2>& players) {
  ScreenState& screen = services.screen;
  setScreenMode(services, ScreenMode::Mode640x480x16);
  clearScreen(services);
  // The fill's border colour 8 is nowhere on the cleared screen, so the floor colour covers
  // all of it, the margins included.
  runDrawString(screen, "bl5 bd5 p7,8");

  for (float x = kFirstColumn; x <= kLastColumn; x += 1) {
    for (float y = kFirstRow; y <= kLastRow; y += 1) {
      const std::string& kind = grid.at(x, y);
      if (kind == cell::kExit) {
        drawExitTile(screen, x, y);
      } else if (kind == cell::kWall) {
        drawWallTile(screen, x, y);
      } else if (kind == cell::kPlayer1) {
        eraseCell(screen, x, y);
        drawPlayer(screen, kPlayer1Colour, x, y);
      } else if (kind == cell::kPlayer2) {
        eraseCell(screen, x, y);
        drawPlayer(screen, kPlayer2Colour, x, y);
      } else if (kind == cell::kMonster1 || kind == cell::kMonster2 || kind == cell::kMonster3) {
        drawMonster(screen, x, y);
      } else if (kind == cell::kBonus) {
        eraseCell(screen, x, y);
        drawBonus(screen, x, y);
      }
    }
  }
  placeFigures(grid, monsters, players);
}

}  // namespace duomaze
