#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "maze/MazeGrid.h"

namespace duomaze {

// A cell of the grid by whole-number indices.
struct GridCell {
  int column = 0;
  int row = 0;
  friend auto operator<=>(const GridCell&, const GridCell&) = default;
};

[[nodiscard]] bool inField(GridCell cell);
[[nodiscard]] CellPosition positionOf(GridCell cell);

// The eight steps a player's keys make, straight ones first.
inline constexpr std::array<GridCell, 8> kPlayerSteps = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};

// Steps a player needs, per grid cell, or kNoRoute.
class DistanceMap {
 public:
  static constexpr std::int16_t kNoRoute = -1;
  static constexpr std::size_t kCells = std::size_t{MazeGrid::kSize} * MazeGrid::kSize;

  [[nodiscard]] std::int16_t at(GridCell cell) const;
  [[nodiscard]] bool reaches(GridCell cell) const { return at(cell) != kNoRoute; }
  void set(GridCell cell, std::int16_t steps);

 private:
  std::array<std::int16_t, kCells> steps_ = initial();
  static std::array<std::int16_t, kCells> initial();
};

// Players step in eight directions, stay in the field, are stopped only by walls, pass
// between walls that meet at a corner, and end the level on entering an exit, so a route
// never goes on through an exit.

// Steps from `start` to every cell a player there can reach.
[[nodiscard]] DistanceMap playerStepsFrom(const MazeGrid& grid, GridCell start);

// Steps from every cell to the nearest of `targets`.
[[nodiscard]] DistanceMap playerStepsTo(const MazeGrid& grid, std::span<const GridCell> targets);

// Whether a monster standing on `cell` has any cell to step to: its random steps go four
// ways and its chase adds up-right and down-left; walls and exits stop it.
[[nodiscard]] bool monsterCanMove(const MazeGrid& grid, GridCell cell);

// Every field cell holding exactly this kind, in the game's scan order: column by column,
// each from the top down.
[[nodiscard]] std::vector<GridCell> cellsOfKind(const MazeGrid& grid, std::string_view kind);

}  // namespace duomaze
