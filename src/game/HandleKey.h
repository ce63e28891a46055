#pragma once

#include <span>
#include <string_view>

#include "game/GameState.h"
#include "maze/MazeGrid.h"
#include "screen/ScreenState.h"

namespace duomaze {

// One entry of the game's key table: a key string and the step it gives one player.
struct KeyStep {
  std::string_view keyString;
  int player;
  float columnChange;
  float rowChange;
};

// The keys that move the players, in the order handleKey tries them: the keypad digits and
// the cursor keys steer player 1, the letter block q w e / a s d / y x c of a QWERTZ keyboard
// player 2; the centre keys 5 and s step down, like 2 and x.
[[nodiscard]] std::span<const KeyStep> keyTable();

// One key press: moves at most one player one cell in eight directions, stopped by walls and
// the field's edge, redraws what moved and collects a bonus item where a player stands. Both
// players' sections run on every call, whatever the key.
void handleKey(ScreenState& screen, MazeGrid& grid, GameState& state, std::string_view keyString);

}  // namespace duomaze
