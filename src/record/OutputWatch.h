#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fileio/OutputFile.h"
#include "game/GameObserver.h"

namespace duomaze {

// Watches the files a run writes, after the observers that write them: each file's first
// failure is reported once, as it happens, with the file's name and the system's reason. The
// game plays on, except when a pipe's reader went away: every later write would fail too, so
// the run ends as if the window had been closed, and the recording says so.
class OutputWatch final : public GameObserver {
 public:
  OutputWatch(const std::vector<OutputFile*>& files,
              std::function<void(const std::string&)> report);

  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void passEnded(const GameState& state, std::uint64_t delaySteps) override;
  void gameEnded(Outcome outcome) override;
  void runtimeErrorRaised(int code) override;

  // Whether the game got past the speed prompt, the point from which its outputs hold a game.
  [[nodiscard]] bool gameStarted() const { return gameStarted_; }

  // Puts every file in place when the game started, else leaves the targets as they were;
  // reports what has not been reported yet. False when any file failed.
  bool finish();

 private:
  void look();

  struct Watched {
    OutputFile* file;
    bool reported = false;
  };
  std::vector<Watched> files_;
  std::function<void(const std::string&)> report_;
  bool gameStarted_ = false;
};

}  // namespace duomaze
