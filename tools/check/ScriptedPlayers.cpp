/*
 * LevelRoutes works out the distance maps to the nearest exit and to each bonus item once per
 * level. On each call, ScriptedPlayers picks a target map for the player whose turn it is: the
 * exit, or a still uncollected bonus whose detour is small enough. It then picks a step that
 * brings the player one step closer, preferring the step farthest from the monsters, and turns
 * that step into a key through the game's key table. Nothing is stored between calls: collected
 * bonuses are read from the grid and positions from the state.
 */
#include "check/ScriptedPlayers.h"

#include <array>
#include <cmath>
#include <limits>

#include "input/KeyTable.h"

namespace duomaze {

namespace {

// The index of the step {1, 1} in kPlayerSteps.
constexpr std::size_t kDownRight = 7;

// The first key of the game's key table that gives this player this step.
std::string keyForStep(int player, GridCell step) {
  // An empty string when no key in the table gives this step.
  return std::string(firstKeyForStep(player, step.column, step.row).value_or(""));
}

GridCell cellOf(const CellPosition& position) {
  // Positions are rounded to the nearest whole cell.
  return {static_cast<int>(std::lround(position.column)),
          static_cast<int>(std::lround(position.row))};
}

// Manhattan distance from a cell to the nearest monster in play.
int monsterDistance(const GameState& state, GridCell cell) {
  // With no monster counted, every step gets the same, largest distance.
  int nearest = std::numeric_limits<int>::max();
  for (const CellPosition& monster : state.monsters) {
    // Monsters at column 0 are left out.
    if (monster.column != 0) {
      const GridCell at = cellOf(monster);
      nearest = std::min(nearest, std::abs(at.column - cell.column) + std::abs(at.row - cell.row));
    }
  }
  return nearest;
}

}  // namespace

LevelRoutes::LevelRoutes(const MazeGrid& grid) {
  const std::vector<GridCell> exits = cellsOfKind(grid, cell::kExit);
  // All exits are seeds of one search, so each cell gets its distance to the nearest exit.
  toExit_ = playerStepsTo(grid, exits);
  for (const GridCell bonus : cellsOfKind(grid, cell::kBonus)) {
    const std::array<GridCell, 1> target = {bonus};
    toBonuses_.push_back({bonus, playerStepsTo(grid, target)});
  }
}

const DistanceMap* ScriptedPlayers::chooseTarget(const MazeGrid& grid, GridCell at) const {
  const DistanceMap& toExit = routes_.toExit();
  // When no exit is reachable from here, there is no target at all, not even a bonus.
  const int direct = toExit.at(at);
  if (direct == DistanceMap::kNoRoute) {
    return nullptr;
  }
  const DistanceMap* best = &toExit;
  // Starting one above the limit lets detours of up to kBonusDetour steps win.
  int bestDetour = kBonusDetour + 1;
  int bestSteps = 0;
  for (const LevelRoutes::BonusRoute& bonus : routes_.toBonuses()) {
    // Checking the grid each call notices a bonus as soon as it has been collected.
    if (grid.cellAt(bonus.cell.column, bonus.cell.row) != cell::kBonus) {
      continue;  // collected already
    }
    const int there = bonus.steps.at(at);
    const int onwards = toExit.at(bonus.cell);
    if (there == DistanceMap::kNoRoute || onwards == DistanceMap::kNoRoute) {
      continue;
    }
    // Example: the exit is 10 steps away, the bonus 4 away, and the exit 9 steps from the bonus,
    // giving a detour of 3, which is within 6, so the bonus is chosen.
    const int detour = there + onwards - direct;
    // Of equal detours, the nearer bonus wins.
    if (detour < bestDetour || (detour == bestDetour && there < bestSteps)) {
      best = &bonus.steps;
      bestDetour = detour;
      bestSteps = there;
    }
  }
  return best;
}

std::optional<std::string> ScriptedPlayers::stepKey(const MazeGrid& grid, const GameState& state,
                                                    int player) const {
  const GridCell at = cellOf(state.players[static_cast<std::size_t>(player)]);
  if (!inField(at)) {
    // Any key brings a player still outside the maze to column 1, row 1, unless it is a wall.
    if (grid.cellAt(kFirstColumn, kFirstRow) == cell::kWall) {
      return std::nullopt;
    }
    return keyForStep(player, kPlayerSteps[kDownRight]);
  }
  const DistanceMap* target = chooseTarget(grid, at);
  if (target == nullptr) {
    return std::nullopt;
  }
  const int remaining = target->at(at);
  std::optional<std::size_t> chosen;
  int chosenSafety = -1;
  for (std::size_t i = 0; i < kPlayerSteps.size(); ++i) {
    const GridCell next{at.column + kPlayerSteps[i].column, at.row + kPlayerSteps[i].row};
    // Only a step that lowers the target distance by exactly one is on a shortest route.
    if (!inField(next) || target->at(next) != remaining - 1) {
      continue;
    }
    // Among equally short steps, the one farthest from the monsters.
    const int safety = monsterDistance(state, next);
    // The comparison is strict, so ties keep the earlier step in kPlayerSteps, with straight steps
    // first.
    if (safety > chosenSafety) {
      chosen = i;
      chosenSafety = safety;
    }
  }
  if (!chosen) {
    return std::nullopt;
  }
  return keyForStep(player, kPlayerSteps[*chosen]);
}

std::string ScriptedPlayers::keyFor(const MazeGrid& grid, const GameState& state, int pass) const {
  // Pass 1 goes to player 1 first, pass 2 to player 2; when that player has no step, the other
  // player's key is used.
  const int first = pass % 2 == 1 ? kPlayer1 : kPlayer2;
  if (std::optional<std::string> key = stepKey(grid, state, first)) {
    return *key;
  }
  return stepKey(grid, state, 1 - first).value_or("");
}

}  // namespace duomaze
