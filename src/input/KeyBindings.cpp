/*
 * Keeps the bindings as one vector of key and action pairs, in the order they were bound. bind
 * removes any pair with the same key before appending, so a key never has two actions, and the
 * lookups scan the vector. Presets are built by binding lists of key names through keyNamed, so a
 * later line takes a key away from an earlier one.
 */
#include "input/KeyBindings.h"

#include <algorithm>
#include <string>

namespace duomaze {

std::optional<Action> KeyBindings::actionOf(KeyCode key) const {
  const auto found = std::find_if(bindings_.begin(), bindings_.end(),
                                  [&](const auto& binding) { return binding.first == key; });
  if (found == bindings_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::vector<KeyCode> KeyBindings::keysOf(Action action) const {
  std::vector<KeyCode> keys;
  for (const auto& [key, bound] : bindings_) {
    if (bound == action) {
      keys.push_back(key);
    }
  }
  return keys;
}

void KeyBindings::bind(KeyCode key, Action action) {
  // Rebinding a key, even to the action it already had, moves it to the end, so it becomes that
  // action's last key. In the classic preset, binding Up to P1Up again makes P1Up's keys Keypad 8,
  // 8, Up.
  std::erase_if(bindings_, [&](const auto& binding) { return binding.first == key; });
  bindings_.emplace_back(key, action);
}

void KeyBindings::unbindAction(Action action) {
  std::erase_if(bindings_, [&](const auto& binding) { return binding.second == action; });
}

bool operator==(const KeyBindings& a, const KeyBindings& b) {
  // Compares action by action rather than the whole vector, so the interleaving across actions
  // does not matter: binding A to P1Up and then B to P2Up equals binding B first and then A.
  return std::all_of(allActions().begin(), allActions().end(),
                     [&](Action action) { return a.keysOf(action) == b.keysOf(action); });
}

namespace {

struct PresetLine {
  Action action;
  std::vector<std::string_view> keys;
};

// The keys that give each move in the game: player 1's cursor keys, the keypad and the digit
// row (the keypad's digits and the row's are the same characters), player 2's letters; the
// centre keys step down.
const std::vector<PresetLine>& classicLines() {
  static const std::vector<PresetLine> kLines = {
      {Action::P1Up, {"Up", "Keypad 8", "8"}},
      {Action::P1Down, {"Down", "Keypad 2", "Keypad 5", "2", "5"}},
      {Action::P1Left, {"Left", "Keypad 4", "4"}},
      {Action::P1Right, {"Right", "Keypad 6", "6"}},
      {Action::P1UpLeft, {"Keypad 7", "7"}},
      {Action::P1UpRight, {"Keypad 9", "9"}},
      {Action::P1DownLeft, {"Keypad 1", "1"}},
      {Action::P1DownRight, {"Keypad 3", "3"}},
      {Action::P2Up, {"W"}},
      {Action::P2Down, {"X", "S"}},
      {Action::P2Left, {"A"}},
      {Action::P2Right, {"D"}},
      {Action::P2UpLeft, {"Q"}},
      {Action::P2UpRight, {"E"}},
      {Action::P2DownLeft, {"Y"}},
      {Action::P2DownRight, {"C"}},
      {Action::GiveUp, {"Escape"}},
  };
  return kLines;
}

// A keypad's layout on the letters right of player 2's block; K, in the centre, steps down.
const std::vector<PresetLine>& laptopLines() {
  static const std::vector<PresetLine> kLines = {
      {Action::P1UpLeft, {"U"}},   {Action::P1Up, {"I"}},   {Action::P1UpRight, {"O"}},
      {Action::P1Left, {"J"}},     {Action::P1Down, {"K"}}, {Action::P1Right, {"L"}},
      {Action::P1DownLeft, {"M"}}, {Action::P1Down, {","}}, {Action::P1DownRight, {"."}},
  };
  return kLines;
}

void bindLines(KeyBindings& bindings, const std::vector<PresetLine>& lines) {
  for (const PresetLine& line : lines) {
    for (const std::string_view name : line.keys) {
      // value() throws std::bad_optional_access for a name keyNamed does not know, so the preset
      // tables may hold only names it reads.
      bindings.bind(keyNamed(name).value(), line.action);
    }
  }
}

}  // namespace

std::optional<KeyBindings> keyPreset(std::string_view name) {
  KeyBindings bindings;
  // Preset names compare exactly, so "Classic" gives no preset.
  if (name == "classic") {
    bindLines(bindings, classicLines());
  } else if (name == "laptop") {
    // Laptop's keys are bound after classic's. None of them is a classic key, so bind takes
    // nothing away, and P1Down ends with Down, Keypad 2, Keypad 5, 2, 5, K and the comma.
    bindLines(bindings, classicLines());
    bindLines(bindings, laptopLines());
  } else {
    return std::nullopt;
  }
  return bindings;
}

const std::vector<std::string_view>& keyPresetNames() {
  static const std::vector<std::string_view> kNames = {"classic", "laptop"};
  return kNames;
}

}  // namespace duomaze
