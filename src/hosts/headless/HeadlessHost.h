#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace duomaze {

// A host without a display or a clock, for tests and tools: the console is captured, the
// prompt's lines and the key presses are supplied in advance, and delays take no time.
class HeadlessHost final : public Host {
 public:
  void writeConsole(std::string_view cp437) override;
  std::optional<std::string> readConsoleLine() override;
  void waitForAnyKey() override;
  [[nodiscard]] bool consoleRedirected() const override { return redirected_; }
  void writeErrorStream(std::string_view utf8) override;
  void showGraphics(const IndexedFrame& frame) override;
  void showStartupConsole() override;
  void pumpEvents(KeySink& keys) override;
  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override;
  // Written to the error stream, once for every change of the text.
  void showStatus(std::string_view utf8) override;

  // Lines typed at the console prompt, in order; once they run out, input has ended.
  void typeLine(std::string line) { typedLines_.push_back(std::move(line)); }
  // A key press that the next pumpEvents or delay hands over.
  void pressKey(std::string keyString) { pendingKeys_.push_back(std::move(keyString)); }
  void setConsoleRedirected(bool redirected) { redirected_ = redirected; }

  // Everything written to the console, typed lines echoed, in code page 437.
  [[nodiscard]] const std::string& console() const { return console_; }
  [[nodiscard]] const std::string& errorStream() const { return errorStream_; }
  // The graphics frame being shown, or nullptr while the console is shown.
  [[nodiscard]] const IndexedFrame* shownFrame() const { return shownFrame_; }
  // A copy of the last graphics frame as it stood when the console came back.
  [[nodiscard]] const std::optional<IndexedFrame>& lastFrameBeforeConsole() const {
    return lastFrameBeforeConsole_;
  }
  [[nodiscard]] int keyWaits() const { return keyWaits_; }
  [[nodiscard]] std::uint64_t delayStepsSpent() const { return delayStepsSpent_; }

 private:
  std::string console_;
  std::string errorStream_;
  std::string status_;
  std::deque<std::string> typedLines_;
  std::deque<std::string> pendingKeys_;
  const IndexedFrame* shownFrame_ = nullptr;
  std::optional<IndexedFrame> lastFrameBeforeConsole_;
  bool redirected_ = false;
  int keyWaits_ = 0;
  std::uint64_t delayStepsSpent_ = 0;
};

}  // namespace duomaze
