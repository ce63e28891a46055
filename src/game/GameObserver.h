#pragma once

#include <cstdint>
#include <string_view>

#include "game/GameState.h"
#include "maze/MazeGrid.h"

namespace duomaze {

enum class Outcome { Lost, Won };

// Watches a run without taking part in it: the headless runner records traces and
// screenshots through it. Every hook does nothing unless overridden.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  // A level was loaded from levelFile and drawn.
  virtual void levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) {}
  // Pass number `pass` (from 1, counted over all levels) of the frame loop is about to begin.
  virtual void passStarting(int /*pass*/) {}
  // A pass ended, after its delay of delaySteps counting steps.
  virtual void passEnded(const GameState& /*state*/, std::uint64_t /*delaySteps*/) {}
  // Right after passEnded: the whole state the pass left, the grid included. An online game
  // hashes it to prove that both ends play the same game.
  virtual void stateAfterPass(const GameState& /*state*/, const MazeGrid& /*grid*/) {}
  // The level loop ended; the closing screen follows.
  virtual void gameEnded(Outcome /*outcome*/) {}
  // A run-time error stopped the program; the error path follows.
  virtual void runtimeErrorRaised(int /*code*/) {}
  // The run was stopped from outside before the game ended by itself: the window was closed, a
  // signal came, an output's reader went away. why says which, in a few words.
  virtual void runStopped(std::string_view /*why*/) {}
};

}  // namespace duomaze
