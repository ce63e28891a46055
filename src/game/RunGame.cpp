#include "game/RunGame.h"

#include <cmath>

#include "game/HandleKey.h"
#include "game/MoveMonster.h"
#include "maze/LoadLevel.h"
#include "picture/ShowPicture.h"
#include "render/DrawLevel.h"
#include "screen/Graphics.h"
#include "screen/ProgramEnd.h"
#include "screen/Prompt.h"
#include "screen/TextOutput.h"

namespace duomaze {

std::uint64_t delayStepsFor(float speed) {
  // The counting loop runs from 1 while the counter is at most the speed value; above 2^24 a
  // single-precision counter would stall, so the steps are counted exactly instead.
  if (!(speed >= 1.0F)) {
    return 0;
  }
  return static_cast<std::uint64_t>(std::floor(speed));
}

namespace {

void printHealthLine(Services& services, int row, const char* label, float health) {
  moveCursor(services, row, 1);
  printItem(services, label, PrintSeparator::Zone);
  printItem(services, health, PrintSeparator::EndLine);
}

bool anyHealthBelowZero(const GameState& state) {
  return state.health[kPlayer1] < 0 || state.health[kPlayer2] < 0;
}

// One pass of the frame loop; true when it ends the frame loop.
bool playPass(Services& services, MazeGrid& grid, GameState& state, GameObserver& observer) {
  observer.passStarting();
  for (int monster = 0; monster < 3; ++monster) {
    if (state.monsters[static_cast<std::size_t>(monster)].column != 0) {
      moveMonster(services, grid, state, monster);
    }
  }
  state.keyString = pollKey(services);
  if (!state.keyString.empty()) {
    handleKey(services.screen, grid, state, state.keyString);
  }
  printHealthLine(services, 1, "Player 1 health: ", state.health[kPlayer1]);
  printHealthLine(services, 2, "Player 2 health: ", state.health[kPlayer2]);

  const std::uint64_t steps = delayStepsFor(state.speed);
  state.delayCounter = static_cast<float>(steps + 1);
  services.host.spendDelaySteps(steps, services.keyboard);
  observer.passEnded(state, steps);

  const CellPosition& player1 = state.players[kPlayer1];
  const CellPosition& player2 = state.players[kPlayer2];
  return state.keyString == kEscapeKey || grid.at(player2.column, player2.row) == cell::kExit ||
         grid.at(player1.column, player1.row) == cell::kExit || anyHealthBelowZero(state);
}

void showClosingScreen(Services& services, PcxDecoderState& pictureDecoder, const char* picture,
                       const char* line1, const char* line2) {
  showPicture(services, pictureDecoder, picture);
  setCurrentColour(services.screen, 2);
  printItem(services, line1, PrintSeparator::EndLine);
  printItem(services, line2, PrintSeparator::EndLine);
}

}  // namespace

void runGame(Services& services, GameObserver& observer) {
  GameState state;
  MazeGrid grid;
  PcxDecoderState pictureDecoder;  // the picture decoder's block buffer, empty at the start
  state.levelFileName = "lvl01.dat";
  printItem(services, kHelpLine, PrintSeparator::EndLine);
  state.speed = promptNumber(services, kSpeedPrompt);

  for (;;) {
    const std::string levelFile = state.levelFileName;
    loadLevel(services, grid, state.levelFileName, state.monsterParameters);
    drawLevel(services, grid, state.monsters, state.players);
    observer.levelStarted(state, levelFile);
    while (!playPass(services, grid, state, observer)) {
    }
    if (state.keyString == kEscapeKey || state.levelFileName.empty() ||
        anyHealthBelowZero(state)) {
      break;
    }
  }

  // The lost test comes first: Escape or a health below 0 loses even on the last exit.
  if (anyHealthBelowZero(state) || state.keyString == kEscapeKey) {
    observer.gameEnded(Outcome::Lost);
    showClosingScreen(services, pictureDecoder, "lost.pcx", "You are dead.",
                      "Who will save the princess now?");
  } else {
    observer.gameEnded(Outcome::Won);
    showClosingScreen(services, pictureDecoder, "victory.pcx",
                      "You made it out of the maze! You won!", "What heroes!");
  }
  endProgram(services);
}

int runProgram(Services& services, GameObserver& observer) {
  try {
    try {
      runGame(services, observer);
    } catch (const RuntimeError& error) {
      observer.runtimeErrorRaised(error.code());
      reportRuntimeError(services, error);
    } catch (const CloseRequested&) {
      endProgram(services);
    }
  } catch (const ProgramEnd& end) {
    return end.exitStatus;
  } catch (const CloseRequested&) {
    // Closed while an error waited for its key: the program end runs all the same.
    try {
      endProgram(services);
    } catch (const ProgramEnd& end) {
      return end.exitStatus;
    }
  }
  return 0;
}

}  // namespace duomaze
