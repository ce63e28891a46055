#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameObserver.h"
#include "hosts/headless/HeadlessHost.h"
#include "replay/ReplayOptions.h"
#include "screen/Services.h"

namespace duomaze {

// Thrown when --max-passes passes have been played and another is about to begin.
struct PassLimitReached {
  int passesPlayed = 0;
};

// Thrown where the recorded run was stopped from outside, before the replay goes further than
// the recorded game did.
struct RecordingStopped {
  RecordedEnd end;
};

// Feeds the scripted keys into the headless host pass by pass, stops at the pass limit, and
// takes the screenshots as the game runs.
class ReplayObserver final : public GameObserver {
 public:
  ReplayObserver(const ReplayOptions& options, HeadlessHost& host, const Services& services);

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passStarting(int pass) override;
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;

  [[nodiscard]] int passesPlayed() const { return passesPlayed_; }
  // Errors met writing screenshots; the run goes on without them.
  [[nodiscard]] const std::vector<std::string>& shotErrors() const { return shotErrors_; }

 private:
  void takeShots(int pass);

  const ReplayOptions& options_;
  HeadlessHost& host_;
  const Services& services_;
  std::size_t nextKey_ = 0;
  int passesPlayed_ = 0;
  int levelsStarted_ = 0;
  bool firstLevelShown_ = false;
  std::vector<std::string> shotErrors_;
};

}  // namespace duomaze
