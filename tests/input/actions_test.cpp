/*
 * Checks how Action values map to names and to the game's key strings. Each move must match
 * exactly one kKeyTable row whose player and step agree with stepOf, and GiveUp maps to Escape.
 * Names must read back through actionNamed. seatKeyString must turn either player's move keys into
 * the given seat's own.
 */
#include "input/Actions.h"

#include <gtest/gtest.h>

#include <string>

#include "input/KeyStrings.h"
#include "input/KeyTable.h"

namespace duomaze {
namespace {

// Player index, then the column and row change of one move.
struct Step {
  int player;
  int columnChange;
  int rowChange;
};

// The step each move gives, as the action's name says it.
Step stepOf(Action action) {
  // Actions are taken to run player by player, eight moves each, in kSteps order. Index 13 gives
  // player 13 / 8 = 1, and 13 % 8 = 5 gives the step (1, -1): one column right, one row up.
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
    // The table holds its changes as floats, so the expected ints are cast before comparing.
    for (const KeyStep& step : kKeyTable) {
      if (step.keyString == actionKeyString(action)) {
        ++rows;
        EXPECT_EQ(step.player, expected.player) << actionName(action);
        EXPECT_EQ(step.columnChange, static_cast<float>(expected.columnChange))
            << actionName(action);
        EXPECT_EQ(step.rowChange, static_cast<float>(expected.rowChange)) << actionName(action);
      }
    }
    // Exactly one row per key string, so no move shares its key with another row.
    EXPECT_EQ(rows, 1) << actionName(action);
  }
}

TEST(ActionsTest, PlayKeyStringsAreTheGamesKeysAndEscape) {
  EXPECT_TRUE(isPlayKeyString(keys::kEscape));
  for (const KeyStep& step : kKeyTable) {
    EXPECT_TRUE(isPlayKeyString(step.keyString));
  }
  // An uppercase W, a digit outside the table, carriage return, space and the empty string are not
  // play keys, so case matters.
  for (const std::string_view other : {"W", "z", "0", "\r", "", " "}) {
    EXPECT_FALSE(isPlayKeyString(other)) << other;
  }
  EXPECT_FALSE(isPlayKeyString(keys::extendedKey(keys::kScanHome)));
}

// Matching ignores case but not hyphens: "p1-upleft" lacks the hyphen that "P1-Down-Right" keeps.
TEST(ActionsTest, NamesReadBackCaseBlind) {
  for (const Action action : allActions()) {
    EXPECT_EQ(actionNamed(actionName(action)), action);
  }
  EXPECT_EQ(actionNamed("P1-Down-Right"), Action::P1DownRight);
  EXPECT_EQ(actionNamed("p1-upleft"), std::nullopt);
}

}  // namespace
TEST(ActionsTest, AnOnlineSeatTurnsTheOtherPlayersMovesIntoItsOwn) {
  for (const int player : {0, 1}) {
    for (const Action action : allActions()) {
      const std::string_view given = actionKeyString(action);
      const std::string_view sent = seatKeyString(given, player);
      if (action == Action::GiveUp) {
        EXPECT_EQ(sent, given);
        continue;
      }
      // The same direction: the n-th of each player's eight moves.
      const int index = static_cast<int>(action) % 8;
      EXPECT_EQ(sent, actionKeyString(allActions()[static_cast<std::size_t>(player * 8 + index)]))
          << actionName(action) << " for player " << player + 1;
    }
    // Non-table keys pass through unchanged. The extended string holds a NUL, so its length is
    // given explicitly.
    for (const std::string_view other :
         {std::string_view("k"), std::string_view("\r"), std::string_view("\0\x3b", 2)}) {
      EXPECT_EQ(seatKeyString(other, player), other);
    }
  }
  // Every key of the game's table: the keypad's digits and the second keys of a step too.
  EXPECT_EQ(seatKeyString("8", 1), "w");
  EXPECT_EQ(seatKeyString("5", 1), "x");
  EXPECT_EQ(seatKeyString("s", 0), actionKeyString(Action::P1Down));
  // "s" stands for a down move in seat 0's view, so seat 0 gets its own down key back. Seat 1 gets
  // "s" unchanged, as a key already its own.
  EXPECT_EQ(seatKeyString("s", 1), "s");
  EXPECT_EQ(seatKeyString(actionKeyString(Action::P1UpLeft), 1), actionKeyString(Action::P2UpLeft));
  EXPECT_EQ(seatKeyString(actionKeyString(Action::P2DownRight), 0),
            actionKeyString(Action::P1DownRight));
}

}  // namespace duomaze
