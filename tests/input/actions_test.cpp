#include "input/Actions.h"

#include <gtest/gtest.h>

#include <string>

#include "input/KeyStrings.h"
#include "input/KeyTable.h"

namespace duomaze {
namespace {

struct Step {
  int player;
  int columnChange;
  int rowChange;
};

// The step each move gives, as the action's name says it.
Step stepOf(Action action) {
  constexpr int kPerPlayer = 8;
  const int index = static_cast<int>(action);
  constexpr std::array<std::array<int, 2>, kPerPlayer> kSteps = {
      {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
  const auto& step = kSteps[static_cast<std::size_t>(index % kPerPlayer)];
  return {index / kPerPlayer, step[0], step[1]};
}

TEST(ActionsTest, EachMoveIsTheGamesKeyForItsStep) {
  for (const Action action : allActions()) {
    if (action == Action::GiveUp) {
      EXPECT_EQ(actionKeyString(action), keys::kEscape);
      continue;
    }
    const Step expected = stepOf(action);
    int rows = 0;
    for (const KeyStep& step : kKeyTable) {
      if (step.keyString == actionKeyString(action)) {
        ++rows;
        EXPECT_EQ(step.player, expected.player) << actionName(action);
        EXPECT_EQ(step.columnChange, static_cast<float>(expected.columnChange))
            << actionName(action);
        EXPECT_EQ(step.rowChange, static_cast<float>(expected.rowChange)) << actionName(action);
      }
    }
    EXPECT_EQ(rows, 1) << actionName(action);
  }
}

TEST(ActionsTest, PlayKeyStringsAreTheGamesKeysAndEscape) {
  EXPECT_TRUE(isPlayKeyString(keys::kEscape));
  for (const KeyStep& step : kKeyTable) {
    EXPECT_TRUE(isPlayKeyString(step.keyString));
  }
  for (const std::string_view other : {"W", "z", "0", "\r", "", " "}) {
    EXPECT_FALSE(isPlayKeyString(other)) << other;
  }
  EXPECT_FALSE(isPlayKeyString(keys::extendedKey(keys::kScanHome)));
}

TEST(ActionsTest, NamesReadBackCaseBlind) {
  for (const Action action : allActions()) {
    EXPECT_EQ(actionNamed(actionName(action)), action);
  }
  EXPECT_EQ(actionNamed("P1-Down-Right"), Action::P1DownRight);
  EXPECT_EQ(actionNamed("p1-upleft"), std::nullopt);
}

}  // namespace
}  // namespace duomaze
