#include "hosts/sdl/SdlHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "hosts/posix/DeadlineSleep.h"
#include "hosts/posix/EndSignals.h"
#include "hosts/posix/TerminalConsole.h"
#include "hosts/sdl/SdlPads.h"
#include "hosts/sdl/SdlWindow.h"
#include "hosts/shared/FramePresentation.h"
#include "hosts/shared/Schedules.h"
#include "hosts/shared/ScreenshotFile.h"
#include "textmode/Cp437.h"
#include "textmode/TextScreen.h"
#include "textmode/TypingSink.h"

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

class WindowHost final : public SdlHost {
 public:
  explicit WindowHost(SdlHostOptions options);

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
  void keepClosingScreen() override;
  [[nodiscard]] const std::vector<std::string>& typedLines() const override { return typedLines_; }

 private:
  [[nodiscard]] bool inWindow() const { return options_.console == ConsolePlace::Window; }
  void openWindow();
  void startPads();
  // Takes the window's events and shows the frame when it changed and a display frame is due.
  WindowEvents tick(KeySink* keys);
  void presentNow();
  // The frame may have changed since it was last shown, or the window needs repainting.
  [[nodiscard]] bool framePending() const;
  std::optional<std::string> typeInWindow(std::optional<std::string> typedAhead);
  void takeScreenshot();
  void setPlaying(bool playing);

  SdlHostOptions options_;
  TerminalConsole console_;
  TextScreen text_;
  std::unique_ptr<SdlWindow> window_;
  // After the window: SDL ends with it.
  std::unique_ptr<SdlPads> pads_;
  // Keys and pads give the game's moves between the graphics mode and the program end.
  bool playing_ = false;
  std::optional<FrameShow> frameShow_;
  const IndexedFrame* frame_ = nullptr;
  // The last graphics frame, kept on show after the program end gave back the console.
  std::optional<IndexedFrame> lastFrame_;
  bool closed_ = false;
  std::vector<std::string> typedLines_;
  std::size_t typedAheadUsed_ = 0;
  PresentSchedule presents_;
  DelaySchedule delays_;
  // What the window shows, and which rows of it the next present draws.
  FramePresenter presenter_;
  std::optional<PacingClock::time_point> titleReset_;
};

WindowHost::WindowHost(SdlHostOptions options)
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

void WindowHost::openWindow() {
  window_ = SdlWindow::open();
  if (options_.keys) {
    window_->setKeyBindings(*options_.keys);
  }
  frameShow_.emplace(
      [this](const IndexedFrame& frame) {
        return window_->present(frame, presenter_.changedRows(), presenter_.colours());
      },
      [this](std::string_view report) { console_.writeError(report); });
  if (options_.fullScreen) {
    const std::string warning = window_->enterFullScreen();
    if (!warning.empty()) {
      console_.writeError("duomaze: " + warning + "\n");
    }
  }
}

void WindowHost::startPads() {
  // Who a pad plays shows in the title too, for a game started from a menu, without a terminal.
  pads_ = std::make_unique<SdlPads>([this](const std::string& line) {
    console_.writeError("duomaze: " + line + "\n");
    window_->setTitle(std::string(kTitle) + " - " + line);
    titleReset_ = PacingClock::now() + kTitleNoticeTime;
  });
}

WindowEvents WindowHost::tick(KeySink* keys) {
  throwIfSignalled();
  if (!window_ || closed_) {
    return {};
  }
  WindowEvents events;
  if (playing_ && keys != nullptr) {
    events = window_->takeEvents(keys);
    pads_->look(keys);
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

void WindowHost::pumpEvents(KeySink& keys) {
  tick(&keys);
}

void WindowHost::setPlaying(bool playing) {
  playing_ = playing;
  if (window_) {
    window_->setPlaying(playing);
  }
}

bool WindowHost::framePending() const {
  return window_ && frame_ != nullptr && (presenter_.pending(*frame_) || window_->needsRepaint());
}

void WindowHost::presentNow() {
  if (frameShow_ && frame_ != nullptr) {
    if (window_->needsRepaint()) {
      presenter_.forget();
    }
    if (presenter_.update(*frame_)) {
      frameShow_->show(*frame_);
    }
  }
  presents_.presented(PacingClock::now());
}

void WindowHost::takeScreenshot() {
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

void WindowHost::writeConsole(std::string_view cp437) {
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

std::optional<std::string> WindowHost::readConsoleLine() {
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

std::optional<std::string> WindowHost::typeInWindow(std::optional<std::string> typedAhead) {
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
    tick(&typing);
    if (framePending()) {
      presentNow();
    }
    if (!typing.line) {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  presentNow();
  return typing.line;
}

void WindowHost::showGraphics(const IndexedFrame& frame) {
  const bool opening = !window_;
  if (opening) {
    openWindow();
  }
  frame_ = &frame;
  presenter_.frameHandedOver();
  lastFrame_.reset();
  setPlaying(true);
  presentNow();
  if (opening) {
    startPads();
  }
}

void WindowHost::showStartupConsole() {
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

void WindowHost::spendDelaySteps(std::uint64_t steps, KeySink& keys) {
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

void WindowHost::waitForAnyKey() {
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

void WindowHost::keepClosingScreen() {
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

std::unique_ptr<SdlHost> makeSdlHost(SdlHostOptions options) {
  return std::make_unique<WindowHost>(std::move(options));
}

}  // namespace duomaze
