/*
 * Reads one level file in order through numbered file channel 1: first the next level's name, then
 * two numbers for each monster, then one line per maze row, cut into one-character cells.
 */
#include "maze/LoadLevel.h"

#include "screen/Numbers.h"
#include "screen/TextOps.h"

namespace duomaze {

namespace {
constexpr int kLevelChannel = 1;
}

std::string rowCell(const std::string& line, int column) {
  // The run-time library's RIGHT$(LEFT$(line, column), 1).
  return rightPart(leftPart(line, column), 1);
}

void loadLevel(Services& services, MazeGrid& grid, std::string& levelFileName,
               MonsterParameterSet& parameters) {
  FileChannels& files = services.files;
  files.openTextFile(levelFileName, kLevelChannel, "level file");
  levelFileName = files.readLine(kLevelChannel);
  for (MonsterParameters& monster : parameters) {
    // Each number sits on its own line and is rounded to an integer. For each monster in turn the
    // direction range comes before the chase range.
    monster.directionRange = roundToInteger(numericValue(files.readLine(kLevelChannel)));
    monster.chaseRange = roundToInteger(numericValue(files.readLine(kLevelChannel)));
  }
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const std::string line = files.readLine(kLevelChannel);
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      grid.setCell(column, row, rowCell(line, column));
    }
  }
  files.closeFile(kLevelChannel);
}

}  // namespace duomaze
