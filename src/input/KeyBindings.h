#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "input/Actions.h"
#include "input/KeyNames.h"

namespace duomaze {

// Which key gives which action in play. A key gives at most one action; an action may have
// several keys, kept in the order they were bound.
class KeyBindings {
 public:
  [[nodiscard]] std::optional<Action> actionOf(KeyCode key) const;
  [[nodiscard]] std::vector<KeyCode> keysOf(Action action) const;
  // Binds the key to the action, taking it from any other action it had.
  void bind(KeyCode key, Action action);
  // The action loses all its keys.
  void unbindAction(Action action);

  // The same keys for every action, in the same order.
  friend bool operator==(const KeyBindings& a, const KeyBindings& b);

 private:
  std::vector<std::pair<KeyCode, Action>> bindings_;
};

// The built-in sets of bindings. `classic`: the keys the game has always had. `laptop`: the
// same, and player 1's eight directions on u i o / j k l / m , . for keyboards without a
// keypad.
[[nodiscard]] std::optional<KeyBindings> keyPreset(std::string_view name);
[[nodiscard]] const std::vector<std::string_view>& keyPresetNames();

}  // namespace duomaze
