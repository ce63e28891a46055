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
#include "hosts/shared/WindowTitles.h"
#include "input/Actions.h"
#include "input/SeatSink.h"
#include "textmode/Cp437.h"
#include "textmode/TextScreen.h"
#include "textmode/TypingSink.h"

namespace duomaze {
namespace {

const std::string kTitle(kWindowTitle);
constexpr const char* kPausedBanner = "Paused - press a key to play on";
// How long the title names a screenshot's file.
constexpr std::chrono::seconds kTitleNoticeTime{2};
// How long the title shows complaints about the player's own files, which take longer to read.
constexpr std::chrono::seconds kTitleWarningTime{6};
// Waiting loops poll rather than wait for events: SDL's event wait wakes itself through a
// second display connection, whose message can reach the window after it was closed and make
// Xlib end the program. About a display frame: what is typed shows no later than the next
// frame could show it.
constexpr std::chrono::milliseconds kPollInterval{16};
// How often a long delay wakes to take the window's events (exposure, resizing, the close
// button) and to look at the signals. Keys wait for the game's next poll in any case.
constexpr std::chrono::milliseconds kWindowLookInterval{50};
// The keyboard lost and found again within this time was not taken by another window.
constexpr std::chrono::milliseconds kFocusFlicker{250};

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
  [[nodiscard]] bool hasEventWait() const override { return window_ != nullptr && !closed_; }
  void waitForEvents(PacingClock::time_point deadline, KeySink& keys) override;
  void wakeUp() override { SdlWindow::wake(); }
  void keepClosingScreen() override;
  [[nodiscard]] const std::vector<std::string>& typedLines() const override { return typedLines_; }
  [[nodiscard]] std::optional<std::string> speedTaken() const override { return speedTaken_; }
  void levelStarted(std::string_view levelFile) override { setRestingTitle(levelTitle(levelFile)); }
  void showStatus(std::string_view utf8) override;
  void nameSession(std::string_view utf8) override;
  [[nodiscard]] bool playAgainAsked() const override { return playAgain_; }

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
  // The title the window shows when no notice is on: what it is doing.
  void setRestingTitle(std::string title);
  // Every title the window shows, with the session's words in it.
  void setWindowTitle(const std::string& title);
  // Shows a notice in the title for a while.
  void showNotice(const std::string& title, PacingClock::duration lasting);
  // Between passes: while the pause key or the loss of the keyboard asked for a pause, holds the
  // game until a key or a click, which the game never sees. Returns how long it held.
  PacingClock::duration holdWhilePaused();

  SdlHostOptions options_;
  TerminalConsole console_;
  TextScreen text_;
  std::unique_ptr<SdlWindow> window_;
  // After the window: SDL ends with it.
  std::unique_ptr<SdlPads> pads_;
  // Keys and pads give the game's moves between the graphics mode and the program end.
  bool playing_ = false;
  // A pause was asked for in play; the game holds at its next delay.
  bool pauseAsked_ = false;
  // When the loss of the keyboard asked for the pause.
  std::optional<PacingClock::time_point> focusLostAt_;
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
  std::string restingTitle_ = kTitle;
  std::optional<std::string> speedTaken_;
  bool playAgain_ = false;
  // The line about the session (code page 437) that the window shows over the picture.
  std::string status_;
  // What the titles say about the session, after the program's name.
  std::string session_;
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
  window_ = SdlWindow::open(options_.integerScale ? Scaling::WholeMultiples : Scaling::Fill);
  if (options_.keys) {
    window_->setKeyBindings(*options_.keys);
  }
  window_->setPauseKey(options_.pauseKey);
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
  if (!options_.notices.empty()) {
    showNotice(noticeTitle(options_.notices.front(), options_.notices.size() - 1),
               kTitleWarningTime);
  }
}

void WindowHost::startPads() {
  // Who a pad plays shows in the title too, for a game started from a menu, without a terminal.
  pads_ = std::make_unique<SdlPads>([this](const std::string& line) {
    console_.writeError("duomaze: " + line + "\n");
    showNotice(noticeTitle(line, 0), kTitleNoticeTime);
  });
}

WindowEvents WindowHost::tick(KeySink* keys) {
  throwIfSignalled();
  if (!window_ || closed_) {
    return {};
  }
  WindowEvents events;
  if (playing_ && keys != nullptr && options_.onlyPlayer) {
    SeatSink seat(*keys, *options_.onlyPlayer);
    events = window_->takeEvents(&seat);
    pads_->look(&seat);
  } else if (playing_ && keys != nullptr) {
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
  const PacingClock::time_point now = PacingClock::now();
  if (playing_ && keys != nullptr && events.pauseRequested && options_.pauseAllowed) {
    pauseAsked_ = true;
    focusLostAt_.reset();
  } else if (playing_ && keys != nullptr && events.focusLost && !events.focusGained &&
             !pauseAsked_ && options_.pauseAllowed) {
    pauseAsked_ = true;
    focusLostAt_ = now;
  } else if (events.focusGained && focusLostAt_ && now - *focusLostAt_ < kFocusFlicker) {
    // The keyboard went and came back at once, as a switch to full screen can make it: no pause.
    pauseAsked_ = false;
    focusLostAt_.reset();
  }
  for (int shot = 0; shot < events.screenshotsRequested; ++shot) {
    takeScreenshot();
  }
  if (titleReset_ && now >= *titleReset_) {
    setWindowTitle(restingTitle_);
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

PacingClock::duration WindowHost::holdWhilePaused() {
  if (!pauseAsked_ || !window_ || closed_) {
    pauseAsked_ = false;
    return {};
  }
  const PacingClock::time_point start = PacingClock::now();
  window_->setBanner(kPausedBanner);
  setWindowTitle(kTitle + " - paused");
  presentNow();
  for (;;) {
    const WindowEvents events = tick(nullptr);
    if (events.keyWentDown || events.mouseClicked || events.pauseRequested || !pauseAsked_) {
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  focusLostAt_.reset();
  // The text the resuming key types, should it come late, is not the game's either.
  window_->dropWaitingKeys();
  pauseAsked_ = false;
  window_->setBanner(status_);
  setWindowTitle(restingTitle_);
  presentNow();
  return PacingClock::now() - start;
}

void WindowHost::setPlaying(bool playing) {
  playing_ = playing;
  pauseAsked_ = false;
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
          ? saveScreenshot(screenshotFolder({.xdgConfigHome = std::getenv("XDG_CONFIG_HOME"),
                                             .xdgPicturesDir = std::getenv("XDG_PICTURES_DIR"),
                                             .home = std::getenv("HOME")}),
                           local, *frame_)
          : SavedScreenshot{{}, "nothing on show"};
  if (saved.error.empty()) {
    showNotice(kTitle + " - saved " + saved.path.filename().string(), kTitleNoticeTime);
  } else {
    console_.writeError("duomaze: screenshot not saved: " + saved.error + "\n");
    showNotice(kTitle + " - screenshot not saved: " + saved.error, kTitleNoticeTime);
  }
}

void WindowHost::setRestingTitle(std::string title) {
  restingTitle_ = std::move(title);
  if (window_ && !titleReset_) {
    setWindowTitle(restingTitle_);
  }
}

void WindowHost::setWindowTitle(const std::string& title) {
  window_->setTitle(sessionTitle(title, session_));
}

void WindowHost::showStatus(std::string_view utf8) {
  status_ = utf8ToCp437(utf8, '?');
  if (window_ && !closed_) {
    window_->setBanner(status_);
    presentNow();
  }
}

void WindowHost::nameSession(std::string_view utf8) {
  session_ = utf8;
  if (window_ && !titleReset_) {
    setWindowTitle(restingTitle_);
  }
}

void WindowHost::showNotice(const std::string& title, PacingClock::duration lasting) {
  setWindowTitle(title);
  titleReset_ = PacingClock::now() + lasting;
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
  // A line typed ahead is typed as the player would, over no suggestion.
  text_.beginLine(typedAhead ? std::string_view() : options_.suggestedSpeed.value_or(""));
  TypingSink typing(text_);
  if (typedAhead) {
    for (const char c : *typedAhead) {
      typing.keyPressed(std::string_view(&c, 1));
    }
    typing.keyPressed("\r");
    presentNow();
    return typing.line;
  }
  setRestingTitle(std::string(kSpeedPromptTitle));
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
  setRestingTitle(kTitle);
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
  if (!speedTaken_ && !typedLines_.empty()) {
    speedTaken_ = typedLines_.back();
  }
  setPlaying(true);
  presentNow();
  if (opening) {
    startPads();
  }
}

void WindowHost::showStartupConsole() {
  setPlaying(false);
  setRestingTitle(kTitle);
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
  PacingClock::time_point deadline = delays_.deadlineFor(PacingClock::now(), delayDuration(steps));
  tick(&keys);
  for (PacingClock::time_point now = PacingClock::now(); now < deadline || pauseAsked_;
       now = PacingClock::now()) {
    // The rest of the delay comes after the pause: the pass clock stands still meanwhile.
    deadline += holdWhilePaused();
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

void WindowHost::waitForEvents(PacingClock::time_point deadline, KeySink& keys) {
  for (;;) {
    if (tick(&keys).wokenUp || !window_ || closed_) {
      return;
    }
    const PacingClock::time_point now = PacingClock::now();
    if (now >= deadline) {
      return;
    }
    // Awake for a changed frame as soon as it may be shown and for a notice in the title that
    // ends; otherwise asleep on the window's events.
    PacingClock::time_point wake = deadline;
    if (framePending()) {
      wake = std::min(wake, presents_.earliest());
    }
    if (titleReset_) {
      wake = std::min(wake, *titleReset_);
    }
    if (pads_->anyPlugged()) {
      // SDL polls its queue every millisecond while pads are open: a pad is read once a display
      // frame instead, for its repeats, and a wake-up waits for the next of them.
      sleepUntil(std::min(wake, now + kFrameInterval));
    } else {
      window_->waitForEvent(std::chrono::ceil<std::chrono::milliseconds>(
          std::max(wake - now, PacingClock::duration{})));
    }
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
  playAgain_ = false;
  if (!window_ || closed_) {
    return;
  }
  if (options_.offerPlayAgain) {
    setRestingTitle(std::string(kPlayAgainTitle));
  }
  presentNow();
  window_->dropWaitingKeys();
  try {
    for (;;) {
      const WindowEvents events = tick(nullptr);
      if (events.keyWentDown || events.mouseClicked) {
        playAgain_ = options_.offerPlayAgain && events.enterWentDown;
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  } catch (const CloseRequested&) {
    // The close button ends the wait like a key does.
  }
  setRestingTitle(kTitle);
  if (playAgain_) {
    // The next run is a program run of its own: what it types and takes is its own, and its
    // line suggests the speed this one took.
    if (speedTaken_) {
      options_.suggestedSpeed = speedTaken_;
    }
    typedLines_.clear();
    speedTaken_.reset();
  }
}

}  // namespace

std::unique_ptr<SdlHost> makeSdlHost(SdlHostOptions options) {
  return std::make_unique<WindowHost>(std::move(options));
}

}  // namespace duomaze
