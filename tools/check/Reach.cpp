/*
 * Breadth-first searches over the maze grid that give, per cell, the number of steps a player
 * needs, plus helpers for field bounds, monster mobility and finding cells of one kind. A single
 * search template takes a predicate for entering a cell and one for leaving it. playerStepsFrom
 * stops at walls and ends routes at exits, while playerStepsTo runs backwards from the targets and
 * never passes through an exit. DistanceMap keeps one step count per cell of the full kSize by
 * kSize array, with kNoRoute for cells that are not reached.
 */
#include "check/Reach.h"

#include <algorithm>
#include <deque>

namespace duomaze {

namespace {

// The cells are stored column by column: cell (2, 3) is at index 2 * kSize + 3.
std::size_t indexOf(GridCell cell) {
  return static_cast<std::size_t>(cell.column) * MazeGrid::kSize +
         static_cast<std::size_t>(cell.row);
}

bool isWall(const MazeGrid& grid, GridCell cell) {
  return grid.cellAt(cell.column, cell.row) == cell::kWall;
}

bool isExit(const MazeGrid& grid, GridCell cell) {
  return grid.cellAt(cell.column, cell.row) == cell::kExit;
}

GridCell operator+(GridCell a, GridCell b) {
  return {a.column + b.column, a.row + b.row};
}

// Breadth-first search from the seeds; a cell is entered when canEnter holds and left for
// its neighbours when canLeave holds.
template <typename Enter, typename Leave>
DistanceMap search(std::span<const GridCell> seeds, Enter canEnter, Leave canLeave) {
  // Each seed starts at 0 steps. Seeds outside the field and repeated seeds are skipped, and seeds
  // are not tested by canEnter.
  DistanceMap map;
  std::deque<GridCell> queue;
  for (const GridCell seed : seeds) {
    if (inField(seed) && !map.reaches(seed)) {
      map.set(seed, 0);
      queue.push_back(seed);
    }
  }
  while (!queue.empty()) {
    // The queue is first in, first out, so the first count set for a cell is its fewest steps;
    // reaches() then doubles as the visited mark.
    const GridCell here = queue.front();
    queue.pop_front();
    // A cell that cannot be left still keeps its count but does not spread further; this is how an
    // exit ends a route.
    if (!canLeave(here)) {
      continue;
    }
    for (const GridCell step : kPlayerSteps) {
      const GridCell next = here + step;
      if (inField(next) && !map.reaches(next) && canEnter(next)) {
        map.set(next, static_cast<std::int16_t>(map.at(here) + 1));
        queue.push_back(next);
      }
    }
  }
  return map;
}

GridCell clampedToField(GridCell cell) {
  return {std::clamp(cell.column, kFirstColumn, kLastColumn),
          std::clamp(cell.row, kFirstRow, kLastRow)};
}

}  // namespace

// The field runs from kFirstColumn to kLastColumn and kFirstRow to kLastRow, inclusive.
bool inField(GridCell cell) {
  return cell.column >= kFirstColumn && cell.column <= kLastColumn && cell.row >= kFirstRow &&
         cell.row <= kLastRow;
}

CellPosition positionOf(GridCell cell) {
  return {static_cast<float>(cell.column), static_cast<float>(cell.row)};
}

// Every cell starts unreached, so a default map reaches nothing.
std::array<std::int16_t, DistanceMap::kCells> DistanceMap::initial() {
  std::array<std::int16_t, kCells> steps{};
  steps.fill(kNoRoute);
  return steps;
}

std::int16_t DistanceMap::at(GridCell cell) const {
  // Cells outside the array read as unreached, so callers may probe neighbours past the edge
  // without checking first.
  if (cell.column < 0 || cell.row < 0 || cell.column >= MazeGrid::kSize ||
      cell.row >= MazeGrid::kSize) {
    return kNoRoute;
  }
  return steps_[indexOf(cell)];
}

// There is no bounds check here; search only passes cells that inField accepts.
void DistanceMap::set(GridCell cell, std::int16_t steps) {
  steps_[indexOf(cell)] = steps;
}

DistanceMap playerStepsFrom(const MazeGrid& grid, GridCell start) {
  // A start on a wall or outside the field gives an empty map.
  if (!inField(start) || isWall(grid, start)) {
    return {};
  }
  const std::array<GridCell, 1> seeds = {start};
  return search(
      seeds, [&](GridCell cell) { return !isWall(grid, cell); },
      [&](GridCell cell) { return !isExit(grid, cell); });
}

DistanceMap playerStepsTo(const MazeGrid& grid, std::span<const GridCell> targets) {
  // The player's moves are symmetric but for exits, which can be entered and not left: a
  // route to a target passes only cells that are neither walls nor exits.
  return search(
      targets, [&](GridCell cell) { return !isWall(grid, cell) && !isExit(grid, cell); },
      [](GridCell) { return true; });
}

bool monsterCanMove(const MazeGrid& grid, GridCell cell) {
  constexpr std::array<GridCell, 6> kMonsterSteps = {
      {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}}};
  for (const GridCell step : kMonsterSteps) {
    // Steps are clamped to the field; a step clamped back onto the monster's own cell at the edge
    // is not a move.
    const GridCell next = clampedToField(cell + step);
    if (next != cell && !isWall(grid, next) && !isExit(grid, next)) {
      return true;
    }
  }
  return false;
}

std::vector<GridCell> cellsOfKind(const MazeGrid& grid, std::string_view kind) {
  std::vector<GridCell> cells;
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      // A cell matches only when it holds exactly this kind.
      if (grid.cellAt(column, row) == kind) {
        cells.push_back({column, row});
      }
    }
  }
  return cells;
}

}  // namespace duomaze
