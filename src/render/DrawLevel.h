#pragma once

#include <array>

#include "maze/MazeGrid.h"
#include "screen/Services.h"

namespace duomaze {

// Puts a freshly loaded level on the 640x480 screen and writes the start positions of the
// figures the level contains; the others keep their positions. Where a level holds a marker
// more than once, every copy is drawn and the last in the scan (column by column, each top
// to bottom) gives the position.
void drawLevel(Services& services, const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
               std::array<CellPosition, 2>& players);

// The same, drawing cell by cell in the scan's order. drawLevel sets the floor's pixels once
// rather than clearing them first, and draws the walls row by row across the screen before the
// other cells, which sets the same pixels with fewer visits to each frame row; this is the
// plain way it is checked against.
void drawLevelPlain(Services& services, const MazeGrid& grid, std::array<CellPosition, 3>& monsters,
                    std::array<CellPosition, 2>& players);

}  // namespace duomaze
