#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "game/GameObserver.h"

namespace duomaze {

// Writes the trace of a run as it happens: one JSON object a line for every level, pass, end
// and run-time error, each flushed at once so that the file follows the game live.
class TraceWriter final : public GameObserver {
 public:
  explicit TraceWriter(std::ostream& out) : out_(out) {}

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override { passesPlayed_ = pass; }
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;
  void gameEnded(Outcome outcome) override;
  void runtimeErrorRaised(int code) override;
  // The run was stopped before the next pass.
  void passLimitReached();

 private:
  std::ostream& out_;
  int passesPlayed_ = 0;
};

// The JSON number of a single-precision value: an integer when whole, else up to 9
// significant digits.
[[nodiscard]] std::string traceNumber(float value);

}  // namespace duomaze
