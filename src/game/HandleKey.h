#pragma once

#include <string_view>

#include "game/GameState.h"
#include "maze/MazeGrid.h"
#include "screen/ScreenState.h"

namespace duomaze {

// One key press: moves at most one player one cell in eight directions, stopped by walls and
// the field's edge, redraws what moved and collects a bonus item where a player stands. Both
// players' sections run on every call, whatever the key.
// The keys are those of the game's key table (input/KeyTable.h).
void handleKey(ScreenState& screen, MazeGrid& grid, GameState& state, std::string_view keyString);

}  // namespace duomaze
