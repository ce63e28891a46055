#include "game/PlayPass.h"

#include <cmath>
#include <limits>

#include "game/HandleKey.h"
#include "game/MoveMonster.h"
#include "input/KeyStrings.h"
#include "screen/TextOutput.h"

namespace duomaze {

std::uint64_t delayStepsFor(float speed) {
  // The counting loop runs from 1 while the counter is at most the speed value; above 2^24 a
  // single-precision counter would stall, so the steps are counted exactly instead.
  if (!(speed >= 1.0F)) {
    return 0;
  }
  // 2^64 steps outlast any machine (58 000 years at 100 ns a step); beyond that the count
  // saturates instead of overflowing the conversion.
  constexpr float kUnreachableSteps = 18446744073709551616.0F;
  if (speed >= kUnreachableSteps) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(std::floor(speed));
}

bool anyHealthBelowZero(const GameState& state) {
  return state.health[kPlayer1] < 0 || state.health[kPlayer2] < 0;
}

namespace {

// Printed in whatever colour the latest drawing left (docs/NOT-BUGS.md: "The health lines change
// colour", "The health lines can be invisible at the start of a level").
void printHealthLine(Services& services, int row, const char* label, float health) {
  moveCursor(services, row, 1);
  printItem(services, label, PrintSeparator::Zone);
  printItem(services, health, PrintSeparator::EndLine);
}

}  // namespace

bool playPass(Services& services, MazeGrid& grid, GameState& state, GameObserver& observer) {
  ++state.passesPlayed;
  observer.passStarting(state.passesPlayed);
  for (int monster = 0; monster < 3; ++monster) {
    if (state.monsters[static_cast<std::size_t>(monster)].column != 0) {
      moveMonster(services, grid, state, monster);
    }
  }
  // One key a pass from the buffer both players share (docs/NOT-BUGS.md: "Both players move on
  // the same keyboard buffer").
  state.keyString = pollKey(services);
  if (!state.keyString.empty()) {
    handleKey(services.screen, grid, state, state.keyString);
  }
  printHealthLine(services, 1, "Player 1 health: ", state.health[kPlayer1]);
  printHealthLine(services, 2, "Player 2 health: ", state.health[kPlayer2]);

  const std::uint64_t steps = delayStepsFor(state.speed);
  services.host.spendDelaySteps(steps, services.keyboard);
  observer.passEnded(state, steps);
  observer.stateAfterPass(state, grid);

  const CellPosition& player1 = state.players[kPlayer1];
  const CellPosition& player2 = state.players[kPlayer2];
  return state.keyString == keys::kEscape || grid.at(player2.column, player2.row) == cell::kExit ||
         grid.at(player1.column, player1.row) == cell::kExit || anyHealthBelowZero(state);
}

}  // namespace duomaze
