/*
 * Names the actions and gives each one the single key string the game receives for it. The move
 * strings come from the shared key table at compile time, and the seat and play-key checks scan
 * that same table.
 */
#include "input/Actions.h"

#include <algorithm>
#include <cstddef>

#include "input/AsciiCase.h"
#include "input/KeyTable.h"

namespace duomaze {
namespace {

constexpr std::array<std::string_view, kActionCount> kActionNames = {
    "p1-up",        "p1-down",       "p1-left",      "p1-right",      "p1-up-left", "p1-up-right",
    "p1-down-left", "p1-down-right", "p2-up",        "p2-down",       "p2-left",    "p2-right",
    "p2-up-left",   "p2-up-right",   "p2-down-left", "p2-down-right", "give-up",
};

// The step of each direction, in the order of the actions of one player.
constexpr std::array<std::array<int, 2>, 8> kDirectionSteps = {
    {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
constexpr int kActionsPerPlayer = 8;

// Each move gives the game's own key for the step (the first of two, where it has two); giving
// up gives Escape.
constexpr std::array<std::string_view, kActionCount> kActionKeyStrings = [] {
  std::array<std::string_view, kActionCount> keyStrings{};
  // Every slot but the last is a move: i / 8 picks the player and i % 8 the step. For i = 13 that
  // is player index 1 with step {1, -1}, one column right and one row up, which is P2UpRight.
  for (std::size_t i = 0; i + 1 < kActionCount; ++i) {
    const auto& step = kDirectionSteps[i % kActionsPerPlayer];
    keyStrings[i] = *firstKeyForStep(static_cast<int>(i) / kActionsPerPlayer, step[0], step[1]);
  }
  // GiveUp is the last action, so its key string fills the last slot.
  keyStrings[kActionCount - 1] = kGiveUpKey;
  return keyStrings;
}();

}  // namespace

const std::array<Action, kActionCount>& allActions() {
  static constexpr std::array<Action, kActionCount> kAll = {
      Action::P1Up,     Action::P1Down,    Action::P1Left,     Action::P1Right,
      Action::P1UpLeft, Action::P1UpRight, Action::P1DownLeft, Action::P1DownRight,
      Action::P2Up,     Action::P2Down,    Action::P2Left,     Action::P2Right,
      Action::P2UpLeft, Action::P2UpRight, Action::P2DownLeft, Action::P2DownRight,
      Action::GiveUp};
  return kAll;
}

std::string_view actionName(Action action) {
  return kActionNames[static_cast<std::size_t>(action)];
}

std::optional<Action> actionNamed(std::string_view name) {
  for (const Action action : allActions()) {
    // The first name that matches without regard to ASCII case wins, so "P1-UP" gives P1Up.
    if (equalIgnoringAsciiCase(actionName(action), name)) {
      return action;
    }
  }
  return std::nullopt;
}

std::string_view actionKeyString(Action action) {
  return kActionKeyStrings[static_cast<std::size_t>(action)];
}

Action moveAction(int player, Direction direction) {
  const int first = player == 0 ? static_cast<int>(Action::P1Up) : static_cast<int>(Action::P2Up);
  // Direction lists Up to DownRight in the same order as each player's moves. For example, player
  // 1 with DownLeft gives P2Up (8) + 7 - 1 = 14, which is P2DownLeft. Any player other than 0 is
  // treated as player 2.
  return static_cast<Action>(first + static_cast<int>(direction) - static_cast<int>(Direction::Up));
}

std::string_view seatKeyString(std::string_view keyString, int player) {
  for (const KeyStep& step : kKeyTable) {
    // Only a string of the other player's moves is rewritten, to `player`'s key for the same step,
    // or kept when `player` has none. `player`'s own keys and strings outside the table pass
    // through unchanged.
    if (step.keyString == keyString && step.player != player) {
      return firstKeyForStep(player, static_cast<int>(step.columnChange),
                             static_cast<int>(step.rowChange))
          .value_or(keyString);
    }
  }
  return keyString;
}

bool isPlayKeyString(std::string_view keyString) {
  return keyString == kGiveUpKey ||
         std::any_of(kKeyTable.begin(), kKeyTable.end(),
                     [&](const KeyStep& step) { return step.keyString == keyString; });
}

}  // namespace duomaze
