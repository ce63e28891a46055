#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/Reach.h"
#include "game/GameState.h"

namespace duomaze {

// The ways through one level: steps from every cell to the nearest exit and to each bonus
// item. Walls never change during a level, so they are worked out once.
class LevelRoutes {
 public:
  struct BonusRoute {
    GridCell cell;
    DistanceMap steps;
  };

  explicit LevelRoutes(const MazeGrid& grid);

  [[nodiscard]] const DistanceMap& toExit() const { return toExit_; }
  [[nodiscard]] const std::vector<BonusRoute>& toBonuses() const { return toBonuses_; }

 private:
  DistanceMap toExit_;
  std::vector<BonusRoute> toBonuses_;
};

// Two players that walk shortest routes to the nearest exit, taking a bonus item along when
// it costs at most a few extra steps. They take turns, one key press a pass.
class ScriptedPlayers {
 public:
  // The longest detour, in steps, that a bonus item is worth.
  static constexpr int kBonusDetour = 6;

  explicit ScriptedPlayers(const LevelRoutes& routes) : routes_(routes) {}

  // The key string for pass `pass` (from 1): player 1 presses on odd passes, player 2 on even
  // ones; when the player whose turn it is has nowhere to go the other one presses. Empty
  // when neither has.
  [[nodiscard]] std::string keyFor(const MazeGrid& grid, const GameState& state, int pass) const;

  // The key that moves this player one step along its route, if it has one.
  [[nodiscard]] std::optional<std::string> stepKey(const MazeGrid& grid, const GameState& state,
                                                   int player) const;

 private:
  [[nodiscard]] const DistanceMap* chooseTarget(const MazeGrid& grid, GridCell at) const;

  const LevelRoutes& routes_;
};

}  // namespace duomaze
