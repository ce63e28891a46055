#pragma once

#include <array>
#include <string>

#include "maze/LoadLevel.h"
#include "maze/MazeGrid.h"

namespace duomaze {

inline constexpr int kPlayer1 = 0;
inline constexpr int kPlayer2 = 1;

// Everything the game driver owns for the whole run. Nothing is reset between levels:
// positions and health carry over (docs/NOT-BUGS.md: "Health carries over between levels").
struct GameState {
  std::array<float, 2> health{};  // players 1 and 2; the game is lost below 0
  std::string levelFileName;
  float speed = 0.0F;
  MonsterParameterSet monsterParameters{};
  std::array<CellPosition, 3> monsters{};
  std::array<CellPosition, 2> players{};
  std::string keyString;
  // The passes of the frame loop begun so far, over all levels: the number the recordings give
  // a pass.
  int passesPlayed = 0;
};

}  // namespace duomaze
