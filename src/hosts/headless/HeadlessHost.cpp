#include "hosts/headless/HeadlessHost.h"

namespace duomaze {

void HeadlessHost::writeConsole(std::string_view cp437) {
  console_.append(cp437);
}

std::optional<std::string> HeadlessHost::readConsoleLine() {
  // A terminal echoes the typed line and the Enter that ends it; an ended input shows only
  // the line end.
  if (typedLines_.empty()) {
    console_.push_back('\n');
    return std::nullopt;
  }
  std::string line = std::move(typedLines_.front());
  typedLines_.pop_front();
  console_.append(line);
  console_.push_back('\n');
  return line;
}

void HeadlessHost::waitForAnyKey() {
  ++keyWaits_;
}

void HeadlessHost::writeErrorStream(std::string_view utf8) {
  errorStream_.append(utf8);
}

void HeadlessHost::showStatus(std::string_view utf8) {
  if (utf8 == status_) {
    return;
  }
  status_ = utf8;
  if (!status_.empty()) {
    errorStream_.append(status_).push_back('\n');
  }
}

void HeadlessHost::showGraphics(const IndexedFrame& frame) {
  shownFrame_ = &frame;
}

void HeadlessHost::showStartupConsole() {
  if (shownFrame_ != nullptr) {
    lastFrameBeforeConsole_ = *shownFrame_;
  }
  shownFrame_ = nullptr;
}

void HeadlessHost::pumpEvents(KeySink& keys) {
  while (!pendingKeys_.empty()) {
    keys.keyPressed(pendingKeys_.front());
    pendingKeys_.pop_front();
  }
}

void HeadlessHost::spendDelaySteps(std::uint64_t steps, KeySink& keys) {
  // No time passes, but presses made before the delay reach the buffer during it, as the
  // window host's events do.
  delayStepsSpent_ += steps;
  pumpEvents(keys);
}

}  // namespace duomaze
