#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameObserver.h"

namespace duomaze {

// Writes a key script of the keys the game polls, each for the pass that polled it, so that
// replaying it gives the same game. Its first line holds what was typed at the speed prompt.
class KeyRecorder final : public GameObserver {
 public:
  // typedLines tells what was typed at the prompt so far; it is asked once, when the game
  // has left the prompt.
  KeyRecorder(std::ostream& out, std::function<std::vector<std::string>()> typedLines)
      : out_(out), typedLines_(std::move(typedLines)) {}

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override { passesPlayed_ = pass; }
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;
  void runtimeErrorRaised(int code) override;

 private:
  void writeSpeedOnce();

  std::ostream& out_;
  std::function<std::vector<std::string>()> typedLines_;
  bool speedWritten_ = false;
  int passesPlayed_ = 0;
};

// Hands every hook on to each observer in turn.
class ObserverGroup final : public GameObserver {
 public:
  explicit ObserverGroup(std::vector<GameObserver*> observers) : observers_(std::move(observers)) {}

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override;
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;
  void gameEnded(Outcome outcome) override;
  void runtimeErrorRaised(int code) override;

 private:
  std::vector<GameObserver*> observers_;
};

}  // namespace duomaze
