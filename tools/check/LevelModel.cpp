/*
 * Splits a full 28-line read into a LevelModel: the next level name, the six parameter texts with
 * their rounded values, and the row texts with the grid cells built from them.
 */
#include "check/LevelModel.h"

#include "screen/Numbers.h"

namespace duomaze {

LevelModel modelLevel(const std::vector<std::string>& lines) {
  LevelModel model;
  // at() throws std::out_of_range on a short vector; checkLevel calls this only after a complete
  // read.
  model.nextLevelName = lines.at(0);
  for (std::size_t i = 0; i < model.parameterLines.size(); ++i) {
    model.parameterLines[i] = lines.at(i + 1);
  }
  for (std::size_t monster = 0; monster < model.parameters.size(); ++monster) {
    model.parameters[monster].directionRange =
        roundToInteger(numericValue(model.parameterLines[2 * monster]));
    model.parameters[monster].chaseRange =
        roundToInteger(numericValue(model.parameterLines[2 * monster + 1]));
  }
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const std::string& line = lines.at(static_cast<std::size_t>(fileLineOfRow(row) - 1));
    model.rowLines[static_cast<std::size_t>(row - 1)] = line;
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      model.grid.setCell(column, row, rowCell(line, column));
    }
  }
  return model;
}

}  // namespace duomaze
