/*
 * KeyRecorder writes the script as the game's hooks arrive. The first levelStarted or runtime
 * error writes the header once. Each passEnded with a polled key adds a "PASS KEY" line. The first
 * end hook after the header writes the end line. passStarting keeps the pass number that passEnded
 * writes and copies into passesEnded_. ObserverGroup forwards each hook to its observers in list
 * order.
 */
#include "record/KeyRecorder.h"

#include "record/KeyScript.h"

namespace duomaze {

// typedLines_ is asked only here, once, when the game has left the prompt. The flush puts the
// header in the stream before play goes on.
void KeyRecorder::writeSpeedOnce() {
  if (speedWritten_) {
    return;
  }
  speedWritten_ = true;
  out_ << kVersionLine << "\n# duomaze key script: PASS KEY a line\n"
       << kSpeedLinePrefix << joinSpeedLines(typedLines_()) << '\n';
  // A game started at the head of the chain has no level line, so that its recording reads as
  // every recording did before games could start elsewhere.
  if (startLevel_ != kFirstLevel) {
    out_ << kLevelLinePrefix << startLevel_ << '\n';
  }
  out_ << std::flush;
}

void KeyRecorder::writeEnd(std::string how) {
  // Without a header there was no game, so a run stopped at the speed prompt gets no end line
  // either.
  if (endWritten_ || !speedWritten_) {
    return;
  }
  endWritten_ = true;
  out_ << formatEndLine({passesEnded_, levelsStarted_, std::move(how)}) << std::endl;
}

void KeyRecorder::levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) {
  writeSpeedOnce();
  ++levelsStarted_;
}

void KeyRecorder::passEnded(const GameState& state, std::uint64_t /*delaySteps*/) {
  // Counts this pass as finished even when no key was polled, so the end line gives the last pass
  // that ended.
  passesEnded_ = passesPlayed_;
  if (!state.keyString.empty()) {
    out_ << passesPlayed_ << ' ' << keyNameOf(state.keyString) << std::endl;
  }
}

void KeyRecorder::gameEnded(Outcome outcome) {
  writeEnd(outcome == Outcome::Won ? "won" : "lost");
}

// A runtime error can come before any level started, so the header is written first and the end
// line then has a script to end.
void KeyRecorder::runtimeErrorRaised(int code) {
  writeSpeedOnce();
  writeEnd("error " + std::to_string(code));
}

void KeyRecorder::runStopped(std::string_view why) {
  writeEnd(std::string(why));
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

void ObserverGroup::stateAfterPass(const GameState& state, const MazeGrid& grid) {
  for (GameObserver* observer : observers_) {
    observer->stateAfterPass(state, grid);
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

void ObserverGroup::runStopped(std::string_view why) {
  for (GameObserver* observer : observers_) {
    observer->runStopped(why);
  }
}

}  // namespace duomaze
