#pragma once

#include <cstdint>

#include "game/GameObserver.h"
#include "game/GameState.h"
#include "maze/MazeGrid.h"
#include "screen/Services.h"

namespace duomaze {

// One pass of the frame loop: the monsters step, one key is polled and handled, the health
// lines are printed and the delay is spent. True when the pass ends the frame loop: Escape,
// a player on an exit, or a health below 0.
bool playPass(Services& services, MazeGrid& grid, GameState& state, GameObserver& observer);

// The counting steps of one pass's delay: floor(speed) for a speed of 1 or more, else none.
[[nodiscard]] std::uint64_t delayStepsFor(float speed);

[[nodiscard]] bool anyHealthBelowZero(const GameState& state);

}  // namespace duomaze
