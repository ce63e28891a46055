/*
 * Keeps the level's cells in a fixed 31 by 31 array. Reads outside the array return one shared
 * empty string and writes outside it are dropped, so callers need no bounds checks. Real-valued
 * positions are rounded before they are used as indices.
 */
#include "maze/MazeGrid.h"

#include "screen/Numbers.h"

namespace duomaze {

namespace {
bool inGrid(int column, int row) {
  return column >= 0 && row >= 0 && column < MazeGrid::kSize && row < MazeGrid::kSize;
}
}  // namespace

const std::string& MazeGrid::cellAt(int column, int row) const {
  if (!inGrid(column, row)) {
    return outside_;
  }
  return cells_[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

void MazeGrid::setCell(int column, int row, std::string_view content) {
  if (inGrid(column, row)) {
    cells_[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = content;
  }
}

const std::string& MazeGrid::at(float column, float row) const {
  return cellAt(roundToInteger(column), roundToInteger(row));
}

void MazeGrid::set(float column, float row, std::string_view content) {
  setCell(roundToInteger(column), roundToInteger(row), content);
}

}  // namespace duomaze
