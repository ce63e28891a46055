#include "platform/sdl/SdlHost.h"

#include <unistd.h>

#include <thread>

#include "platform/sdl/DelayPacing.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TerminalConsole.h"

namespace duomaze {
namespace {

class SdlHost final : public Host {
 public:
  SdlHost() : console_(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO) {}

  void writeConsole(std::string_view cp437) override { console_.write(cp437); }
  std::optional<std::string> readConsoleLine() override { return console_.readLine(); }
  void waitForAnyKey() override;
  [[nodiscard]] bool consoleRedirected() const override {
    return !console_.inputIsTerminal() || !console_.outputIsTerminal();
  }
  void writeErrorStream(std::string_view utf8) override { console_.writeError(utf8); }
  void showGraphics(const IndexedFrame& frame) override;
  void showStartupConsole() override;
  void pumpEvents(KeySink& keys) override { tick(&keys); }
  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override;

 private:
  // Takes the window's events and shows the frame when the next one is due. True when a key
  // went down.
  bool tick(KeySink* keys);
  void presentNow();

  TerminalConsole console_;
  std::unique_ptr<SdlWindow> window_;
  const IndexedFrame* frame_ = nullptr;
  PacingClock::time_point nextFrame_{};
};

bool SdlHost::tick(KeySink* keys) {
  if (!window_) {
    return false;
  }
  const WindowEvents events = window_->takeEvents(keys);
  if (!events.warning.empty()) {
    console_.writeError("duomaze: " + events.warning + "\n");
  }
  if (events.closeRequested) {
    throw CloseRequested{};
  }
  if (PacingClock::now() >= nextFrame_) {
    presentNow();
  }
  return events.keyWentDown;
}

void SdlHost::presentNow() {
  window_->present(*frame_);
  nextFrame_ = PacingClock::now() + kFrameInterval;
}

void SdlHost::showGraphics(const IndexedFrame& frame) {
  frame_ = &frame;
  if (!window_) {
    window_ = SdlWindow::open();
  }
  presentNow();
}

void SdlHost::showStartupConsole() {
  window_.reset();
  frame_ = nullptr;
}

void SdlHost::spendDelaySteps(std::uint64_t steps, KeySink& keys) {
  const PacingClock::time_point deadline = PacingClock::now() + delayDuration(steps);
  tick(&keys);
  for (;;) {
    const PacingClock::time_point nextFrame = window_ ? nextFrame_ : PacingClock::time_point::max();
    const DelayMove move = nextDelayMove(PacingClock::now(), deadline, nextFrame);
    switch (move.kind) {
      case DelayMove::Kind::Done:
        return;
      case DelayMove::Kind::Spin:
        while (PacingClock::now() < deadline) {
        }
        return;
      case DelayMove::Kind::Sleep:
        std::this_thread::sleep_until(move.until);
        tick(&keys);
        break;
    }
  }
}

void SdlHost::waitForAnyKey() {
  if (!window_) {
    console_.waitForKey();
    return;
  }
  window_->dropWaitingKeys();
  // Polled rather than waited for: SDL's event wait wakes itself through a second display
  // connection, whose message can reach the window after it was closed and make Xlib end the
  // program.
  constexpr std::chrono::milliseconds kKeyPollInterval{5};
  while (!tick(nullptr)) {
    std::this_thread::sleep_for(kKeyPollInterval);
  }
}

}  // namespace

std::unique_ptr<Host> makeSdlHost() {
  return std::make_unique<SdlHost>();
}

}  // namespace duomaze
