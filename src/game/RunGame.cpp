#include "game/RunGame.h"

#include <algorithm>
#include <cmath>

#include "game/PlayPass.h"
#include "input/KeyStrings.h"
#include "maze/LoadLevel.h"
#include "picture/ShowPicture.h"
#include "render/DrawLevel.h"
#include "screen/Graphics.h"
#include "screen/ProgramEnd.h"
#include "screen/Prompt.h"
#include "screen/TextOutput.h"

namespace duomaze {

namespace {

void showClosingScreen(Services& services, PcxDecoderState& pictureDecoder, const char* picture,
                       const char* line1, const char* line2) {
  showPicture(services, pictureDecoder, picture);
  setCurrentColour(services.screen, 2);
  printItem(services, line1, PrintSeparator::EndLine);
  printItem(services, line2, PrintSeparator::EndLine);
}

}  // namespace

void runGame(Services& services, GameObserver& observer, const std::string& startLevel) {
  GameState state;
  MazeGrid grid;
  PcxDecoderState pictureDecoder;  // the picture decoder's block buffer, empty at the start
  state.levelFileName = startLevel;
  printItem(services, kHelpLine, PrintSeparator::EndLine);
  state.speed = promptNumber(services, kSpeedPrompt);

  for (;;) {
    const std::string levelFile = state.levelFileName;
    loadLevel(services, grid, state.levelFileName, state.monsterParameters);
    drawLevel(services, grid, state.monsters, state.players);
    observer.levelStarted(state, levelFile);
    while (!playPass(services, grid, state, observer)) {
    }
    if (state.keyString == keys::kEscape || state.levelFileName.empty() ||
        anyHealthBelowZero(state)) {
      break;
    }
  }

  // The lost test comes first: Escape or a health below 0 loses even on the last exit. The game
  // ends as soon as the closing lines are printed (docs/NOT-BUGS.md: "The closing screen waits
  // for a key, or flashes with `--exit-at-once`"): a host keeps the screen in view afterwards.
  if (anyHealthBelowZero(state) || state.keyString == keys::kEscape) {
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

int runProgram(Services& services, GameObserver& observer, const std::string& startLevel) {
  try {
    try {
      runGame(services, observer, startLevel);
    } catch (const RuntimeError& error) {
      observer.runtimeErrorRaised(error.code());
      reportRuntimeError(services, error);
    } catch (const CloseRequested& close) {
      observer.runStopped(close.why);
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

std::string startLevelProblem(std::string_view name) {
  if (name.empty()) {
    return "the level's file name is empty";
  }
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return "\"" + std::string(name) +
           "\" has a folder part; levels are files of the game folder (--dir chooses it)";
  }
  // A control character could not stand on the recording's "#@ level" line.
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    return "the level's file name holds a control character";
  }
  return {};
}

}  // namespace duomaze
