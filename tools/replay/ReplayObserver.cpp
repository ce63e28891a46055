/*
 * Drives a replay from the game's observer calls. Each pass start first checks the recorded stop
 * point and the pass limit, then presses the scripted keys due by that pass. Each pass end, and
 * the first level start as pass 0, writes the screenshots scheduled for that pass.
 */
#include "replay/ReplayObserver.h"

#include "hosts/shared/PngWriter.h"

namespace duomaze {

ReplayObserver::ReplayObserver(const ReplayOptions& options, HeadlessHost& host,
                               const Services& services)
    : options_(options), host_(host), services_(services) {}

void ReplayObserver::levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) {
  ++levelsStarted_;
  if (options_.stopAt && levelsStarted_ > options_.stopAt->levels) {
    throw RecordingStopped{*options_.stopAt};
  }
  if (!firstLevelShown_) {
    firstLevelShown_ = true;
    takeShots(0);
  }
}

void ReplayObserver::passStarting(int pass) {
  if (options_.stopAt && passesPlayed_ >= options_.stopAt->passes) {
    throw RecordingStopped{*options_.stopAt};
  }
  if (pass > options_.maxPasses) {
    throw PassLimitReached{passesPlayed_};
  }
  passesPlayed_ = pass;
  // The script is ordered by pass, so one index walks it only once; every key due at or before
  // this pass is pressed now.
  while (nextKey_ < options_.keys.size() && options_.keys[nextKey_].pass <= passesPlayed_) {
    host_.pressKey(options_.keys[nextKey_].keyString);
    ++nextKey_;
  }
}

void ReplayObserver::passEnded(const GameState& /*state*/, std::uint64_t /*delaySteps*/) {
  takeShots(passesPlayed_);
}

void ReplayObserver::takeShots(int pass) {
  for (const ScheduledShot& shot : options_.shots) {
    if (shot.pass == pass) {
      std::string error = writePng(shot.file, services_.screen.frame);
      if (!error.empty()) {
        shotErrors_.push_back("--shot " + std::to_string(pass) + "=" + std::move(error));
      }
    }
  }
}

}  // namespace duomaze
