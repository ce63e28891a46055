#pragma once

#include <array>
#include <cstdint>

#include "game/GameState.h"
#include "maze/MazeGrid.h"
#include "screen/Services.h"

namespace duomaze {

// One step of one monster: a random step, the chance-gated chase towards the nearer player,
// the clamp to the field, blocking by walls and exits, the redraw, and contact damage to
// every player on the monster's cell. Makes exactly two random draws.
void moveMonster(Services& services, const MazeGrid& grid, GameState& state, int monster);

// Adjusts a stepped monster position towards the target player when the chase gate (the
// second draw of the step) opens.
void chooseChase(RandomGenerator& random, CellPosition& monster, std::int16_t directionCode,
                 std::int16_t chaseRange, const std::array<CellPosition, 2>& players);

// A random draw times a range, in single precision, rounded down.
[[nodiscard]] std::int16_t scaledDraw(float draw, std::int16_t range);

}  // namespace duomaze
