#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/GameState.h"
#include "maze/MazeGrid.h"
#include "screen/Keyboard.h"

namespace duomaze {

// What the state hash covers besides the game state: everything one pass can change.
struct HashedPass {
  int pass = 0;
  // The level being played, as the chain names it.
  std::string_view levelFile;
  std::uint32_t randomSeed = 0;
  const KeyboardBuffer* keyboard = nullptr;
};

// 32-bit FNV-1a over the state after a pass, in the order docs/online-protocol.md gives.
// Two ends that played the same game give the same hash; a difference in any figure, health,
// draw of the random generator, waiting press or cell gives another.
[[nodiscard]] std::uint32_t stateHash(const HashedPass& pass, const GameState& state,
                                      const MazeGrid& grid);

// The HASH field of the protocol: 8 lowercase hex digits.
[[nodiscard]] std::string stateHashText(std::uint32_t hash);

}  // namespace duomaze
