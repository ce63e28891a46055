#pragma once

#include "game/GameObserver.h"

namespace duomaze {

// Tells the page which maze is being played, counted from 1 over the run, and how the game
// ended, so that the page can say so beside the picture.
class PageObserver final : public GameObserver {
 public:
  void levelStarted(const GameState& state, std::string_view levelFile) override;
  void gameEnded(Outcome outcome) override;

 private:
  int levelsStarted_ = 0;
};

}  // namespace duomaze
