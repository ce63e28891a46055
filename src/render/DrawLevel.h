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

}  // namespace duomaze
