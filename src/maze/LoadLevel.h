#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "maze/MazeGrid.h"
#include "screen/Services.h"

namespace duomaze {

// How a monster moves: its direction range sets how many direction codes a random step draws
// from, its chase range how often the chase gate opens.
struct MonsterParameters {
  std::int16_t directionRange = 0;
  std::int16_t chaseRange = 0;
  friend bool operator==(const MonsterParameters&, const MonsterParameters&) = default;
};

using MonsterParameterSet = std::array<MonsterParameters, 3>;

// The number of text lines a level file holds: the next-level name, six monster parameters
// and 21 maze rows.
inline constexpr int kLevelFileLines = 28;

// Cell (column, row) of a row line by the row rule: the character at min(column, length), so
// a short line repeats its last character; an empty line gives empty cells.
[[nodiscard]] std::string rowCell(const std::string& line, int column);

// Reads the named level file through channel 1 into the grid. On return levelFileName holds
// the next-level name and the parameters the six numbers of lines 2 to 7. A missing file is
// error 53, a file of fewer than 28 lines error 62.
void loadLevel(Services& services, MazeGrid& grid, std::string& levelFileName,
               MonsterParameterSet& parameters);

}  // namespace duomaze
