#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameObserver.h"
#include "game/RunGame.h"

namespace duomaze {

// Writes a key script of the keys the game polls, each for the pass that polled it, so that
// replaying it gives the same game. Its first lines hold what was typed at the speed prompt and
// the level the game started at (when not the first), its last how the game ended: by itself,
// or stopped from outside (the window closed, a signal), in which case a replay stops at the
// same point.
class KeyRecorder final : public GameObserver {
 public:
  // typedLines tells what was typed at the prompt so far; it is asked once, when the game
  // has left the prompt. startLevel is the level the game was started at.
  KeyRecorder(std::ostream& out, std::function<std::vector<std::string>()> typedLines,
              std::string startLevel = kFirstLevel)
      : out_(out), typedLines_(std::move(typedLines)), startLevel_(std::move(startLevel)) {}

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override { passesPlayed_ = pass; }
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;
  void gameEnded(Outcome outcome) override;
  void runtimeErrorRaised(int code) override;
  void runStopped(std::string_view why) override;

  // Whether the game got past the speed prompt: only then is there a game to replay.
  [[nodiscard]] bool gameStarted() const { return speedWritten_; }

 private:
  void writeSpeedOnce();
  // The end line, once: the first end is the one that happened.
  void writeEnd(std::string how);

  std::ostream& out_;
  std::function<std::vector<std::string>()> typedLines_;
  std::string startLevel_;
  bool speedWritten_ = false;
  bool endWritten_ = false;
  int passesPlayed_ = 0;
  // Passes that ended: a pass stopped halfway is not played again by a replay.
  int passesEnded_ = 0;
  int levelsStarted_ = 0;
};

// Hands every hook on to each observer in turn.
class ObserverGroup final : public GameObserver {
 public:
  explicit ObserverGroup(std::vector<GameObserver*> observers) : observers_(std::move(observers)) {}

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override;
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;
  void stateAfterPass(const GameState& state, const MazeGrid& grid) override;
  void gameEnded(Outcome outcome) override;
  void runtimeErrorRaised(int code) override;
  void runStopped(std::string_view why) override;

 private:
  std::vector<GameObserver*> observers_;
};

}  // namespace duomaze
