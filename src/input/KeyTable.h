#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "input/KeyStrings.h"

namespace duomaze {

// One entry of the game's key table: a key string and the step it gives one player (0 or 1).
// The steps are the game's single-precision values, added to its positions as they are.
struct KeyStep {
  std::string_view keyString;
  int player;
  float columnChange;
  float rowChange;
};

// The keys that move the players, in the order the game tries them: the keypad digits and the
// cursor keys steer player 1, the letter block q w e / a s d / y x c of a QWERTZ keyboard
// player 2; the centre keys 5 and s step down, like 2 and x. Where a step has two keys, the
// first one listed is the key a bound key or a pad gives for it.
inline constexpr std::array<KeyStep, 22> kKeyTable = {{
    {keys::kUp, 0, 0, -1}, {keys::kDown, 0, 0, 1}, {keys::kLeft, 0, -1, 0}, {keys::kRight, 0, 1, 0},
    {"8", 0, 0, -1},       {"2", 0, 0, 1},         {"5", 0, 0, 1},          {"6", 0, 1, 0},
    {"4", 0, -1, 0},       {"7", 0, -1, -1},       {"9", 0, 1, -1},         {"1", 0, -1, 1},
    {"3", 0, 1, 1},        {"w", 1, 0, -1},        {"x", 1, 0, 1},          {"s", 1, 0, 1},
    {"d", 1, 1, 0},        {"a", 1, -1, 0},        {"q", 1, -1, -1},        {"e", 1, 1, -1},
    {"y", 1, -1, 1},       {"c", 1, 1, 1},
}};

// The key that ends the level: giving up.
inline constexpr std::string_view kGiveUpKey = keys::kEscape;

// The first key of the table that gives `player` the step, or none.
[[nodiscard]] constexpr std::optional<std::string_view> firstKeyForStep(int player,
                                                                        int columnChange,
                                                                        int rowChange) {
  for (const KeyStep& step : kKeyTable) {
    if (step.player == player && step.columnChange == static_cast<float>(columnChange) &&
        step.rowChange == static_cast<float>(rowChange)) {
      return step.keyString;
    }
  }
  return std::nullopt;
}

}  // namespace duomaze
