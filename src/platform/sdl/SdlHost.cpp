#include "platform/sdl/SdlHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/keys/KeyBufferMirror.h"
#include "platform/sdl/DeadlineSleep.h"
#include "platform/sdl/DelayPacing.h"
#include "platform/sdl/EndSignals.h"
#include "platform/sdl/FramePresentation.h"
#include "platform/sdl/ScreenshotFile.h"
#include "platform/sdl/SdlPads.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TerminalConsole.h"
#include "platform/text/Cp437.h"
#include "platform/text/TextScreen.h"
#include "platform/text/TypingSink.h"

namespace duomaze {
namespace {

constexpr const char* kTitle = "duomaze";
// How long the title names a screenshot's file.
constexpr std::chrono::seconds kTitleNoticeTime{2};
// Waiting loops poll rather than wait for events: SDL's event wait wakes itself through a
// second display connection, whose message can reach the window after it was closed and make
// Xlib end the program. About a display frame: what is typed shows no later than the next
// frame could show it.
constexpr std::chrono::milliseconds kPollInterval{16};
// How often a long delay wakes to take the window's events (exposure, resizing, the close
// button) and to look at the signals. Keys wait for the game's next poll in any case.
constexpr std::chrono::milliseconds kWindowLookInterval{50};

class SdlHost final : public DesktopHost {
 public:
  explicit SdlHost(DesktopOptions options);

  void writeConsole(std::string_view cp437) override;
  std::optional<std::string> readConsoleLine() override;
  void waitForAnyKey() override;
  [[nodiscard]] bool consoleRedirected() const override {
    return !inWindow() && (!console_.inputIsTerminal() || !console_.outputIsTerminal());
  }
  void writeErrorStream(std::string_view utf8) override { console_.writeError(utf8); }
  void showGraphics(const IndexedFrame& frame) override;
  void showStartupConsole() override;
  void pumpEvents(KeySink& keys) override;
  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override;
  void holdLastFrame() override;
  [[nodiscard]] const std::vector<std::string>& typedLines() const override { return typedLines_; }

 private:
  [[nodiscard]] bool inWindow() const { return options_.console == ConsolePlace::Window; }
  void openWindow();
  void startPads();
  // Takes the window's events and shows the frame when it changed and a display frame is due.
  WindowEvents tick(KeySink* keys);
  void presentNow();
  // The frame changed since it was last shown, or the window needs repainting.
  [[nodiscard]] bool framePending() const;
  std::optional<std::string> typeInWindow(std::optional<std::string> typedAhead);
  void takeScreenshot();
  void setPlaying(bool playing);

  DesktopOptions options_;
  TerminalConsole console_;
  TextScreen text_;
  std::unique_ptr<SdlWindow> window_;
  // After the window: SDL ends with it.
  std::unique_ptr<SdlPads> pads_;
  // Keys and pads give the game's moves between the graphics mode and the program end.
  bool playing_ = false;
  KeyBufferMirror keyBuffer_;
  std::optional<FrameShow> frameShow_;
  const IndexedFrame* frame_ = nullptr;
  // The last graphics frame, kept on show after the program end gave back the console.
  std::optional<IndexedFrame> lastFrame_;
  bool closed_ = false;
  std::vector<std::string> typedLines_;
  std::size_t typedAheadUsed_ = 0;
  PresentSchedule presents_;
  DelaySchedule delays_;
  // What the window shows: which frame, at which count of its changes.
  const IndexedFrame* shownFrame_ = nullptr;
  std::uint64_t shownChanges_ = 0;
  std::optional<PacingClock::time_point> titleReset_;
};

SdlHost::SdlHost(DesktopOptions options)
    : options_(std::move(options)), console_(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO) {
  useFineTimerSlack();
  if (inWindow()) {
    openWindow();
    frame_ = &text_.frame();
    presentNow();
    // After the first frame: looking for pads can take longer than opening the window.
    startPads();
  }
}

void SdlHost::openWindow() {
  window_ = SdlWindow::open();
  if (options_.keys) {
    window_->setKeyBindings(*options_.keys);
  }
  frameShow_.emplace([this](const IndexedFrame& frame) { return window_->present(frame); },
                     [this](std::string_view report) { console_.writeError(report); });
  if (options_.fullScreen) {
    const std::string warning = window_->enterFullScreen();
    if (!warning.empty()) {
      console_.writeError("duomaze: " + warning + "\n");
    }
  }
}

void SdlHost::startPads() {
  // Who a pad plays shows in the title too, for a game started from a menu, without a terminal.
  pads_ = std::make_unique<SdlPads>([this](const std::string& line) {
    console_.writeError("duomaze: " + line + "\n");
    window_->setTitle(std::string(kTitle) + " - " + line);
    titleReset_ = PacingClock::now() + kTitleNoticeTime;
  });
}

WindowEvents SdlHost::tick(KeySink* keys) {
  throwIfSignalled();
  if (!window_ || closed_) {
    return {};
  }
  WindowEvents events;
  if (playing_ && keys != nullptr) {
    MirroredSink keyboard(*keys, keyBuffer_, KeyBufferMirror::kKeyboard);
    events = window_->takeEvents(&keyboard);
    PadOutput pads{*keys, keyBuffer_};
    pads_->look(&pads);
  } else {
    events = window_->takeEvents(keys);
    pads_->look(nullptr);
  }
  if (!events.warning.empty()) {
    console_.writeError("duomaze: " + events.warning + "\n");
  }
  if (events.closeRequested) {
    closed_ = true;
    throw CloseRequested{};
  }
  for (int shot = 0; shot < events.screenshotsRequested; ++shot) {
    takeScreenshot();
  }
  const PacingClock::time_point now = PacingClock::now();
  if (titleReset_ && now >= *titleReset_) {
    window_->setTitle(kTitle);
    titleReset_.reset();
  }
  if (presents_.due(now, framePending())) {
    presentNow();
  }
  return events;
}

void SdlHost::pumpEvents(KeySink& keys) {
  tick(&keys);
  // The game's poll takes the oldest press right after this.
  keyBuffer_.polled();
}

void SdlHost::setPlaying(bool playing) {
  playing_ = playing;
  if (window_) {
    window_->setPlaying(playing);
  }
}

bool SdlHost::framePending() const {
  return window_ && frame_ != nullptr &&
         (frame_ != shownFrame_ || frame_->changes != shownChanges_ || window_->needsRepaint());
}

void SdlHost::presentNow() {
  if (frameShow_ && frame_ != nullptr) {
    frameShow_->show(*frame_);
    shownFrame_ = frame_;
    shownChanges_ = frame_->changes;
  }
  presents_.presented(PacingClock::now());
}

void SdlHost::takeScreenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const SavedScreenshot saved =
      frame_ != nullptr
          ? saveScreenshot(screenshotFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME")),
                           local, *frame_)
          : SavedScreenshot{{}, "nothing on show"};
  if (saved.error.empty()) {
    window_->setTitle(std::string(kTitle) + " - saved " + saved.path.filename().string());
  } else {
    console_.writeError("duomaze: screenshot not saved: " + saved.error + "\n");
    window_->setTitle(std::string(kTitle) + " - screenshot not saved: " + saved.error);
  }
  titleReset_ = PacingClock::now() + kTitleNoticeTime;
}

void SdlHost::writeConsole(std::string_view cp437) {
  if (!inWindow()) {
    console_.write(cp437);
    return;
  }
  // The program end gave the console back: the text screen shows again, cleared as a mode
  // change clears it.
  if (frame_ != &text_.frame()) {
    text_ = TextScreen{};
    lastFrame_.reset();
    frame_ = &text_.frame();
  }
  text_.write(cp437);
}

std::optional<std::string> SdlHost::readConsoleLine() {
  setPlaying(false);
  std::optional<std::string> typedAhead;
  if (typedAheadUsed_ < options_.typedAhead.size()) {
    typedAhead = options_.typedAhead[typedAheadUsed_++];
  }
  std::optional<std::string> line;
  if (inWindow()) {
    line = typeInWindow(std::move(typedAhead));
  } else if (typedAhead) {
    console_.write(*typedAhead + "\n");
    line = std::move(typedAhead);
  } else {
    line = console_.readLine();
  }
  if (line) {
    typedLines_.push_back(*line);
  }
  return line;
}

std::optional<std::string> SdlHost::typeInWindow(std::optional<std::string> typedAhead) {
  text_.beginLine();
  TypingSink typing(text_);
  if (typedAhead) {
    for (const char c : *typedAhead) {
      typing.keyPressed(std::string_view(&c, 1));
    }
    typing.keyPressed("\r");
    presentNow();
    return typing.line;
  }
  window_->dropWaitingKeys();
  presentNow();
  while (!typing.line) {
    const std::uint64_t shown = text_.version();
    tick(&typing);
    if (text_.version() != shown) {
      presentNow();
    }
    if (!typing.line) {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  presentNow();
  return typing.line;
}

void SdlHost::showGraphics(const IndexedFrame& frame) {
  const bool opening = !window_;
  if (opening) {
    openWindow();
  }
  frame_ = &frame;
  lastFrame_.reset();
  setPlaying(true);
  presentNow();
  if (opening) {
    startPads();
  }
}

void SdlHost::showStartupConsole() {
  setPlaying(false);
  // Whatever was drawn since the last frame was shown reaches the window now: the closing
  // picture and its lines are drawn after the last delay.
  if (frame_ != nullptr && frame_ != &text_.frame()) {
    lastFrame_ = *frame_;
    frame_ = &*lastFrame_;
    if (!closed_) {
      presentNow();
    }
  }
}

void SdlHost::spendDelaySteps(std::uint64_t steps, KeySink& keys) {
  const PacingClock::time_point deadline =
      delays_.deadlineFor(PacingClock::now(), delayDuration(steps));
  tick(&keys);
  for (PacingClock::time_point now = PacingClock::now(); now < deadline; now = PacingClock::now()) {
    if (!window_ || closed_) {
      sleepUntil(deadline);
      return;
    }
    // Awake for a changed frame as soon as it may be shown, for a notice in the title that
    // ends, and now and then for the window's events; otherwise asleep, never spinning. A
    // plugged-in pad is read once a display frame, for its repeats.
    PacingClock::time_point wake =
        std::min(deadline, now + (pads_->anyPlugged() ? kFrameInterval : kWindowLookInterval));
    if (framePending()) {
      wake = std::min(wake, presents_.earliest());
    }
    if (titleReset_) {
      wake = std::min(wake, *titleReset_);
    }
    sleepUntil(wake);
    tick(&keys);
  }
}

void SdlHost::waitForAnyKey() {
  if (closed_) {
    return;
  }
  if (!window_) {
    console_.waitForKey();
    return;
  }
  window_->dropWaitingKeys();
  presentNow();
  while (!tick(nullptr).keyWentDown) {
    std::this_thread::sleep_for(kPollInterval);
  }
}

void SdlHost::holdLastFrame() {
  if (!window_ || closed_) {
    return;
  }
  presentNow();
  window_->dropWaitingKeys();
  try {
    for (;;) {
      const WindowEvents events = tick(nullptr);
      if (events.keyWentDown || events.mouseClicked) {
        return;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  } catch (const CloseRequested&) {
    // The close button ends the wait like a key does.
  }
}

}  // namespace

std::unique_ptr<DesktopHost> makeSdlHost(DesktopOptions options) {
  return std::make_unique<SdlHost>(std::move(options));
}

}  // namespace duomaze
