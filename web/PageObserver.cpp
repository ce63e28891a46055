#include "PageObserver.h"

#include <emscripten.h>

// The page's side (index.html). The bodies are JavaScript, which clang-format would take for C++.
// NOLINTBEGIN
// clang-format off
EM_JS(void, duomazeLevel, (int level), { Module.duomazeLevel(level); });
EM_JS(void, duomazeOutcome, (const char* outcome), { Module.duomazeOutcome(UTF8ToString(outcome)); });
// clang-format on
// NOLINTEND

namespace duomaze {

void PageObserver::levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) {
  ++levelsStarted_;
  duomazeLevel(levelsStarted_);
}

void PageObserver::gameEnded(Outcome outcome) {
  duomazeOutcome(outcome == Outcome::Won ? "won" : "lost");
}

}  // namespace duomaze
