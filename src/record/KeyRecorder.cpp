#include "record/KeyRecorder.h"

#include "record/KeyScript.h"

namespace duomaze {

void KeyRecorder::writeSpeedOnce() {
  if (speedWritten_) {
    return;
  }
  speedWritten_ = true;
  out_ << kVersionLine << "\n# duomaze key script: PASS KEY a line\n"
       << kSpeedLinePrefix << joinSpeedLines(typedLines_()) << std::endl;
}

void KeyRecorder::levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) {
  writeSpeedOnce();
}

void KeyRecorder::passEnded(const GameState& state, std::uint64_t /*delaySteps*/) {
  if (!state.keyString.empty()) {
    out_ << passesPlayed_ << ' ' << keyNameOf(state.keyString) << std::endl;
  }
}

void KeyRecorder::runtimeErrorRaised(int /*code*/) {
  writeSpeedOnce();
}

void ObserverGroup::levelStarted(const GameState& state, std::string_view levelFile) {
  for (GameObserver* observer : observers_) {
    observer->levelStarted(state, levelFile);
  }
}

void ObserverGroup::passStarting(int pass) {
  for (GameObserver* observer : observers_) {
    observer->passStarting(pass);
  }
}

void ObserverGroup::passEnded(const GameState& state, std::uint64_t delaySteps) {
  for (GameObserver* observer : observers_) {
    observer->passEnded(state, delaySteps);
  }
}

void ObserverGroup::gameEnded(Outcome outcome) {
  for (GameObserver* observer : observers_) {
    observer->gameEnded(outcome);
  }
}

void ObserverGroup::runtimeErrorRaised(int code) {
  for (GameObserver* observer : observers_) {
    observer->runtimeErrorRaised(code);
  }
}

}  // namespace duomaze
