#include "input/Actions.h"

#include <algorithm>
#include <cstddef>

#include "input/AsciiCase.h"
#include "input/KeyStrings.h"

namespace duomaze {
namespace {

struct ActionInfo {
  std::string_view name;
  // Player 1 moves as the cursor keys do where the cursor block has the direction, as the
  // keypad digits do for the diagonals; player 2 moves as its letters do.
  std::string_view keyString;
};

constexpr std::array<ActionInfo, kActionCount> kActionInfo = {{
    {"p1-up", keys::kUp},
    {"p1-down", keys::kDown},
    {"p1-left", keys::kLeft},
    {"p1-right", keys::kRight},
    {"p1-up-left", "7"},
    {"p1-up-right", "9"},
    {"p1-down-left", "1"},
    {"p1-down-right", "3"},
    {"p2-up", "w"},
    {"p2-down", "x"},
    {"p2-left", "a"},
    {"p2-right", "d"},
    {"p2-up-left", "q"},
    {"p2-up-right", "e"},
    {"p2-down-left", "y"},
    {"p2-down-right", "c"},
    {"give-up", keys::kEscape},
}};

// The key strings the game moves a player by that no action gives: the second key of each
// direction that has two.
constexpr std::array<std::string_view, 6> kOtherPlayKeyStrings = {"8", "2", "5", "4", "6", "s"};

const ActionInfo& infoOf(Action action) {
  return kActionInfo[static_cast<std::size_t>(action)];
}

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
  return infoOf(action).name;
}

std::optional<Action> actionNamed(std::string_view name) {
  for (const Action action : allActions()) {
    if (equalIgnoringAsciiCase(actionName(action), name)) {
      return action;
    }
  }
  return std::nullopt;
}

std::string_view actionKeyString(Action action) {
  return infoOf(action).keyString;
}

Action moveAction(int player, Direction direction) {
  const int first = player == 0 ? static_cast<int>(Action::P1Up) : static_cast<int>(Action::P2Up);
  return static_cast<Action>(first + static_cast<int>(direction) - static_cast<int>(Direction::Up));
}

bool isPlayKeyString(std::string_view keyString) {
  return std::any_of(allActions().begin(), allActions().end(),
                     [&](Action action) { return actionKeyString(action) == keyString; }) ||
         std::find(kOtherPlayKeyStrings.begin(), kOtherPlayKeyStrings.end(), keyString) !=
             kOtherPlayKeyStrings.end();
}

}  // namespace duomaze
