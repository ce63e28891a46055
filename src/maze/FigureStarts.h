#pragma once

#include <array>

#include "maze/MazeGrid.h"

namespace duomaze {

// Where a level puts its figures: each start marker's last cell in the scan that draws the
// level (columns left to right, each column top to bottom). A figure whose marker the level
// lacks keeps its position, so players and monsters carry over from the level before.
void placeFigures(const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
                  std::array<CellPosition, 2>& players);

}  // namespace duomaze
