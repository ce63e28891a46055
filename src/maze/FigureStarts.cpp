#include "maze/FigureStarts.h"

namespace duomaze {

// A figure the level does not contain keeps its position (docs/NOT-BUGS.md: "A level without a
// player start keeps that player where it was").
void placeFigures(const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
                  std::array<CellPosition, 2>& players) {
  for (float x = kFirstColumn; x <= kLastColumn; x += 1) {
    for (float y = kFirstRow; y <= kLastRow; y += 1) {
      const std::string& kind = grid.at(x, y);
      if (kind == cell::kPlayer1) {
        players[0] = {x, y};
      } else if (kind == cell::kPlayer2) {
        players[1] = {x, y};
      } else if (kind == cell::kMonster1) {
        monsters[0] = {x, y};
      } else if (kind == cell::kMonster2) {
        monsters[1] = {x, y};
      } else if (kind == cell::kMonster3) {
        monsters[2] = {x, y};
      }
    }
  }
}

}  // namespace duomaze
