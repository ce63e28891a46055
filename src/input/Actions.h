#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace duomaze {

// What a bound key or a pad does in play. The eight directions of each player and giving up.
enum class Action {
  P1Up,
  P1Down,
  P1Left,
  P1Right,
  P1UpLeft,
  P1UpRight,
  P1DownLeft,
  P1DownRight,
  P2Up,
  P2Down,
  P2Left,
  P2Right,
  P2UpLeft,
  P2UpRight,
  P2DownLeft,
  P2DownRight,
  GiveUp,
};

inline constexpr std::size_t kActionCount = 17;

// Every action, in the order the key file lists them.
[[nodiscard]] const std::array<Action, kActionCount>& allActions();

// The name in the key file: `p1-up` ... `p2-down-right`, `give-up`.
[[nodiscard]] std::string_view actionName(Action action);
// Names compare without regard to letter case.
[[nodiscard]] std::optional<Action> actionNamed(std::string_view name);

// The one key string the game receives for the action, whatever key or pad gave it.
[[nodiscard]] std::string_view actionKeyString(Action action);

// A direction a pad points in, or none.
enum class Direction { None, Up, Down, Left, Right, UpLeft, UpRight, DownLeft, DownRight };

// The action that moves `player` (0 or 1) in `direction`; `direction` must not be None.
[[nodiscard]] Action moveAction(int player, Direction direction);

// Online each end plays one player, with whichever keys it likes: a move of the other player's
// becomes the same move of `player` (0 or 1). Every other key string stays as it is.
[[nodiscard]] std::string_view seatKeyString(std::string_view keyString, int player);

// True for the key strings the game acts on in play: the two players' moves and Escape.
[[nodiscard]] bool isPlayKeyString(std::string_view keyString);

}  // namespace duomaze
