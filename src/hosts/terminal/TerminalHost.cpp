#include "hosts/terminal/TerminalHost.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <optional>

#include "hosts/posix/DeadlineSleep.h"
#include "hosts/posix/EndSignals.h"
#include "hosts/posix/TerminalConsole.h"
#include "hosts/shared/Schedules.h"
#include "hosts/terminal/KeyDecoder.h"
#include "hosts/terminal/RawTerminal.h"
#include "hosts/terminal/ResizeSignal.h"
#include "hosts/terminal/TerminalLayout.h"
#include "hosts/terminal/TerminalOutput.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

// How long the program end waits for a stalled terminal to take the last picture, and the
// terminal's restoration.
constexpr std::chrono::milliseconds kLastPictureWait{500};
constexpr std::size_t kReadChunk = 4096;

class TerminalHost final : public ProgramHost {
 public:
  explicit TerminalHost(TerminalHostOptions options);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  void writeConsole(std::string_view cp437) override;
  std::optional<std::string> readConsoleLine() override;
  void waitForAnyKey() override;
  [[nodiscard]] bool consoleRedirected() const override {
    return !console_.inputIsTerminal() || !console_.outputIsTerminal();
  }
  void writeErrorStream(std::string_view utf8) override;
  void showGraphics(const IndexedFrame& frame) override;
  void showStartupConsole() override;
  void pumpEvents(KeySink& keys) override { tick(&keys, nullptr); }
  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override;
  void keepClosingScreen() override;
  void showStatus(std::string_view utf8) override;

  [[nodiscard]] const std::vector<std::string>& typedLines() const override { return typedLines_; }
  [[nodiscard]] std::optional<std::string> speedTaken() const override { return speedTaken_; }
  void levelStarted(std::string_view /*levelFile*/) override {}
  void nameSession(std::string_view /*utf8*/) override {}
  [[nodiscard]] bool playAgainAsked() const override { return false; }

 private:
  void enterTerminal();
  // Gives the terminal back: its modes, the normal screen, then what was written meanwhile.
  void leaveTerminal();
  // Looks at the signals, the size, the keys and the output; shows the frame when due. Keys go
  // to the sink while the game plays; `anyKey` notes that one came.
  void tick(KeySink* keys, bool* anyKey);
  void readKeys(KeySink* keys, bool* anyKey);
  void readSize();
  [[nodiscard]] bool framePending() const;
  // The game has the terminal, and not even the compact layout fits in it.
  [[nodiscard]] bool tooSmall() const { return raw_ && !layoutSizeFor(columns_, rows_); }
  void present(bool now);
  // Sleeps until the deadline, or until the terminal has something for tick.
  void waitUntil(PacingClock::time_point deadline);
  // Waits up to the time for a stalled terminal to take what waits for it.
  void drain(PacingClock::duration atMost);

  TerminalHostOptions options_;
  TerminalConsole console_;
  ResizeSignal resize_;
  std::optional<RawTerminal> raw_;
  TerminalOutput output_{STDOUT_FILENO};
  TerminalPainter painter_;
  DelaySchedule delays_;
  PresentSchedule presents_;
  const IndexedFrame* frame_ = nullptr;
  std::optional<IndexedFrame> lastFrame_;
  const IndexedFrame* shownFrame_ = nullptr;
  std::uint64_t shownChanges_ = 0;
  bool repaint_ = true;
  bool playing_ = false;
  int columns_ = 0;
  int rows_ = 0;
  std::string keyBytes_;
  PacingClock::time_point lastKeyByte_{};
  // What the program writes to its console and standard error while the game has the
  // terminal; it follows once the terminal is given back.
  std::string afterwards_;
  std::string afterwardsErrors_;
  std::vector<std::string> typedLines_;
  std::size_t typedAheadUsed_ = 0;
  std::optional<std::string> speedTaken_;
};

TerminalHost::TerminalHost(TerminalHostOptions options)
    : options_(std::move(options)),
      console_(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO),
      painter_(options_.depth) {
  useFineTimerSlack();
}

TerminalHost::~TerminalHost() {
  leaveTerminal();
}

void TerminalHost::enterTerminal() {
  if (raw_) {
    return;
  }
  raw_.emplace(STDIN_FILENO, STDOUT_FILENO);
  keyBytes_.clear();
  readSize();
  painter_.forget();
  repaint_ = true;
}

void TerminalHost::leaveTerminal() {
  if (!raw_) {
    return;
  }
  drain(kLastPictureWait);
  raw_.reset();
  console_.write(afterwards_);
  console_.writeError(afterwardsErrors_);
  afterwards_.clear();
  afterwardsErrors_.clear();
}

void TerminalHost::readSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  } else {
    // Not a terminal that tells: assume it fits.
    columns_ = kLayoutColumns;
    rows_ = kLayoutRows;
  }
}

void TerminalHost::tick(KeySink* keys, bool* anyKey) {
  try {
    throwIfSignalled();
  } catch (const SignalEnd& end) {
    // The terminal hung up: the program ends as when its window is closed.
    if (end.signal == SIGHUP) {
      throw CloseRequested{"terminal closed"};
    }
    throw;
  }
  if (!raw_) {
    return;
  }
  if (resize_.taken()) {
    readSize();
    painter_.forget();
    repaint_ = true;
  }
  readKeys(keys, anyKey);
  output_.flush();
  if (output_.broken()) {
    throw CloseRequested{"terminal closed"};
  }
  present(false);
}

void TerminalHost::readKeys(KeySink* keys, bool* anyKey) {
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) {
      break;
    }
    if ((input.revents & POLLIN) == 0) {
      // Hung up or broken, with nothing left to read.
      throw CloseRequested{"terminal closed"};
    }
    std::array<char, kReadChunk> bytes{};
    const ssize_t got = ::read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      break;
    }
    if (got <= 0) {
      throw CloseRequested{"terminal closed"};
    }
    keyBytes_.append(bytes.data(), static_cast<std::size_t>(got));
    lastKeyByte_ = PacingClock::now();
  }
  if (keyBytes_.empty()) {
    return;
  }
  const bool settled = PacingClock::now() - lastKeyByte_ >= kLoneEscapeWait;
  const DecodedKeys decoded = decodeKeys(keyBytes_, settled);
  keyBytes_.erase(0, decoded.consumed);
  for (const std::string& key : decoded.keys) {
    if (key == kInterruptKey) {
      throw CloseRequested{"Ctrl+C"};
    }
    if (anyKey != nullptr) {
      *anyKey = true;
    }
    if (keys != nullptr && playing_) {
      keys->keyPressed(key);
    }
  }
}

bool TerminalHost::framePending() const {
  return raw_ && frame_ != nullptr &&
         (repaint_ || frame_ != shownFrame_ || frame_->changes != shownChanges_);
}

void TerminalHost::present(bool now) {
  const PacingClock::time_point time = PacingClock::now();
  // A terminal that has not taken the last picture gets no new one: frames are dropped, and the
  // picture it gets next is the frame as it stands then.
  if (!framePending() || !output_.idle() || (!now && !presents_.due(time, true))) {
    return;
  }
  std::string bytes;
  if (const std::optional<LayoutSize> size = layoutSizeFor(columns_, rows_)) {
    painter_.paint(layoutFrame(*frame_, *size), bytes);
  } else {
    const std::string line = "duomaze needs " + std::to_string(kCompactColumns) + " x " +
                             std::to_string(kCompactRows) + " characters, has " +
                             std::to_string(columns_) + " x " + std::to_string(rows_);
    painter_.paint(layoutMessage(columns_, rows_, line), bytes);
  }
  output_.send(bytes);
  shownFrame_ = frame_;
  shownChanges_ = frame_->changes;
  repaint_ = false;
  presents_.presented(time);
}

void TerminalHost::waitUntil(PacingClock::time_point deadline) {
  if (!raw_) {
    sleepUntil(deadline);
    return;
  }
  std::array<pollfd, 3> fds{{{STDIN_FILENO, POLLIN, 0},
                             {resize_.fd(), POLLIN, 0},
                             {STDOUT_FILENO, static_cast<short>(output_.idle() ? 0 : POLLOUT), 0}}};
  PacingClock::time_point wake = deadline;
  if (!keyBytes_.empty()) {
    wake = std::min(wake, lastKeyByte_ + kLoneEscapeWait);
  }
  if (framePending()) {
    wake = std::min(wake, presents_.earliest());
  }
  const PacingClock::duration left = std::max(wake - PacingClock::now(), PacingClock::duration{});
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  static_cast<void>(::ppoll(fds.data(), fds.size(), &timeout, nullptr));
}

void TerminalHost::drain(PacingClock::duration atMost) {
  const PacingClock::time_point until = PacingClock::now() + atMost;
  while (!output_.idle() && !output_.broken() && PacingClock::now() < until) {
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    static_cast<void>(::poll(&out, 1, 10));
    output_.flush();
  }
}

void TerminalHost::spendDelaySteps(std::uint64_t steps, KeySink& keys) {
  PacingClock::time_point deadline = delays_.deadlineFor(PacingClock::now(), delayDuration(steps));
  tick(&keys, nullptr);
  for (PacingClock::time_point now = PacingClock::now(); now < deadline || tooSmall();
       now = PacingClock::now()) {
    const bool holding = tooSmall();
    // A terminal too small holds the game between two passes until it is large enough.
    waitUntil(holding ? now + kFrameInterval : deadline);
    if (holding) {
      deadline += PacingClock::now() - now;
    }
    tick(&keys, nullptr);
  }
}

void TerminalHost::showGraphics(const IndexedFrame& frame) {
  enterTerminal();
  frame_ = &frame;
  lastFrame_.reset();
  repaint_ = true;
  if (!speedTaken_ && !typedLines_.empty()) {
    speedTaken_ = typedLines_.back();
  }
  playing_ = true;
  present(true);
}

void TerminalHost::showStartupConsole() {
  playing_ = false;
  // The closing picture and its lines are drawn after the last delay: they reach the
  // terminal now.
  if (raw_ && frame_ != nullptr) {
    lastFrame_ = *frame_;
    frame_ = &*lastFrame_;
    repaint_ = true;
    drain(kLastPictureWait);
    present(true);
  }
}

void TerminalHost::writeConsole(std::string_view cp437) {
  // After the program end the start-up console is back: text written to it (a run-time
  // error's message before its key wait) is the terminal's own text again, as the window shows
  // its text screen then.
  if (raw_ && !playing_) {
    leaveTerminal();
  }
  if (raw_) {
    afterwards_ += cp437;
    return;
  }
  console_.write(cp437);
}

void TerminalHost::writeErrorStream(std::string_view utf8) {
  if (raw_ && !playing_) {
    leaveTerminal();
  }
  if (raw_) {
    afterwardsErrors_ += utf8;
    return;
  }
  console_.writeError(utf8);
}

std::optional<std::string> TerminalHost::readConsoleLine() {
  playing_ = false;
  leaveTerminal();
  std::optional<std::string> line;
  if (typedAheadUsed_ < options_.typedAhead.size()) {
    line = options_.typedAhead[typedAheadUsed_++];
    console_.write(*line + "\n");
  } else {
    try {
      line = console_.readLine();
    } catch (const SignalEnd& end) {
      if (end.signal == SIGHUP) {
        throw CloseRequested{"terminal closed"};
      }
      throw;
    }
  }
  if (line) {
    typedLines_.push_back(*line);
  }
  return line;
}

void TerminalHost::waitForAnyKey() {
  if (!raw_) {
    console_.waitForKey();
    return;
  }
  drain(kLastPictureWait);
  present(true);
  keyBytes_.clear();
  bool anyKey = false;
  while (!anyKey) {
    waitUntil(PacingClock::now() + kFrameInterval);
    tick(nullptr, &anyKey);
  }
}

void TerminalHost::keepClosingScreen() {
  if (!raw_) {
    return;
  }
  try {
    waitForAnyKey();
  } catch (const CloseRequested&) {
    // Ctrl+C or a closed terminal ends the wait like a key does.
  }
  leaveTerminal();
}

void TerminalHost::showStatus(std::string_view utf8) {
  // The room's line has no place on the playing screen: it goes to standard error once the
  // terminal is given back, and to the prompt's text before.
  if (!utf8.empty()) {
    writeErrorStream("duomaze: " + std::string(utf8) + "\n");
  }
}

}  // namespace

std::unique_ptr<ProgramHost> makeTerminalHost(TerminalHostOptions options) {
  return std::make_unique<TerminalHost>(std::move(options));
}

}  // namespace duomaze
