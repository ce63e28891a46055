#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/FramePresentation.h"
#include "hosts/shared/Schedules.h"
#include "hosts/web/PageEvents.h"
#include "input/Actions.h"
#include "input/KeyTranslator.h"
#include "input/SeatSink.h"
#include "textmode/TextScreen.h"
#include "textmode/TypingSink.h"

// The page's side of the seam (index.html): it draws RGBA pictures into the canvas, queues the
// keyboard events and shows what the game is doing: "prompt", "playing", "paused" or "ended".
// The bodies are JavaScript, which clang-format would take for C++.
// NOLINTBEGIN
// clang-format off
EM_JS(void, duomazePresent, (const std::uint8_t* rgba, int width, int height, int top, int bottom),
      { Module.duomazePresent(HEAPU8.subarray(rgba + top * width * 4, rgba + bottom * width * 4),
                              width, height, top, bottom); });
EM_JS(int, duomazeNextEvent, (char* buffer, int size), {
  const event = Module.duomazeTakeEvent();
  if (!event) {
    return 0;
  }
  stringToUTF8(event, buffer, size);
  return 1;
});
EM_JS(void, duomazeState, (const char* state), { Module.duomazeState(UTF8ToString(state)); });
EM_JS(int, duomazePageHidden, (), { return document.visibilityState === "hidden" ? 1 : 0; });
EM_ASYNC_JS(void, duomazeUntilVisible, (), { await Module.duomazeUntilVisible(); });
EM_JS(int, duomazeLastSpeed, (char* buffer, int size), {
  const speed = Module.duomazeLastSpeed();
  stringToUTF8(speed, buffer, size);
  return 1;
});
EM_JS(void, duomazeStatusLine, (const char* line), { Module.duomazeStatusLine(UTF8ToString(line)); });
EM_JS(void, duomazeKeepSpeed, (const char* speed), { Module.duomazeKeepSpeed(UTF8ToString(speed)); });
// clang-format on
// NOLINTEND

namespace duomaze {

namespace {

constexpr auto kFrameMilliseconds = static_cast<unsigned>(
    std::chrono::duration_cast<std::chrono::milliseconds>(kFrameInterval).count());
// The browser's timers count whole milliseconds.
constexpr std::chrono::milliseconds kTimerGrain{1};
constexpr std::size_t kEventLimit = 256;
// Room for the suggested speed: the typing line holds no more.
constexpr std::size_t kSuggestionBytes = TextScreen::kLineLimit + 1;

// Whether a typed line can travel through the page's storage as it is: the storage holds text,
// the line is code page 437, and the two agree on printable ASCII only.
bool printableAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

class AnyKeySink final : public KeySink {
 public:
  void keyPressed(std::string_view /*keyString*/) override { pressed = true; }
  bool pressed = false;
};

class BrowserHost final : public Host {
 public:
  explicit BrowserHost(WebHostOptions options) : options_(options) {}

  void writeConsole(std::string_view cp437) override {
    textScreen_.write(cp437);
    present();
  }

  // The line starts with the speed of the last game on this page as a suggestion (the page's
  // local storage keeps it): Enter takes it, typing replaces it. The game reads only the line.
  std::optional<std::string> readConsoleLine() override {
    std::array<char, kSuggestionBytes> suggestion{};
    duomazeLastSpeed(suggestion.data(), static_cast<int>(suggestion.size()));
    textScreen_.beginLine(printableAscii(suggestion.data()) ? suggestion.data() : "1000000");
    setState("prompt");
    TypingSink sink(textScreen_);
    while (!sink.line) {
      present();
      emscripten_sleep(kFrameMilliseconds);
      takeEvents(sink);
    }
    present();
    lastLine_ = *sink.line;
    return sink.line;
  }

  void waitForAnyKey() override {
    AnyKeySink sink;
    takeEvents(sink);
    sink.pressed = false;
    while (!sink.pressed) {
      present();
      emscripten_sleep(kFrameMilliseconds);
      takeEvents(sink);
    }
  }

  [[nodiscard]] bool consoleRedirected() const override { return false; }
  void writeErrorStream(std::string_view utf8) override { std::cerr << utf8 << std::flush; }

  void showGraphics(const IndexedFrame& frame) override {
    // The first graphics screen means the prompt took the last line: that is the speed played.
    if (lastLine_ && printableAscii(*lastLine_)) {
      duomazeKeepSpeed(lastLine_->c_str());
    }
    lastLine_.reset();
    graphics_ = &frame;
    presenter_.frameHandedOver();
    closing_.reset();
    setState("playing");
  }

  // The program's end goes back to the start-up console, but the page keeps the last picture,
  // so that the closing screen stays.
  void showStartupConsole() override {
    if (graphics_ != nullptr) {
      closing_ = *graphics_;
      graphics_ = nullptr;
    }
  }

  void pumpEvents(KeySink& keys) override { takeEvents(keys); }

  void showStatus(std::string_view utf8) override { duomazeStatusLine(std::string(utf8).c_str()); }

  void spendDelaySteps(std::uint64_t steps, KeySink& keys) override {
    PacingClock::time_point now = PacingClock::now();
    const PacingClock::time_point deadline = delays_.deadlineFor(now, delayDuration(steps));
    // A wait shorter than the timers' grain is left to the following delays, which continue
    // from this deadline. Even so the page must get its turn once a display frame, to draw and
    // take keys. A longer wait sleeps to its deadline in one go: the game takes keys only
    // between delays, and the page draws what was presented on its own.
    if (deadline - now < kTimerGrain && !presents_.due(now, true)) {
      return;
    }
    do {
      present();
      presents_.presented(now);
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      emscripten_sleep(static_cast<unsigned>(std::max<std::int64_t>(wait.count(), 0)));
      now = PacingClock::now();
      takeEvents(keys);
    } while (now + kTimerGrain <= deadline);
    pauseWhileHidden();
  }

  void keepClosingScreen() override {
    present();
    setState("ended");
  }

 private:
  void setState(const char* state) {
    state_ = state;
    duomazeState(state);
  }

  // A page out of sight holds the game at the end of a delay, between two passes, until it is
  // in sight again; the next delay then starts afresh instead of catching up.
  void pauseWhileHidden() {
    if (!options_.pauseWhenHidden || duomazePageHidden() == 0) {
      return;
    }
    const char* const resumed = state_;
    setState("paused");
    duomazeUntilVisible();
    setState(resumed);
  }

  [[nodiscard]] const IndexedFrame& shown() const {
    if (graphics_ != nullptr) {
      return *graphics_;
    }
    return closing_ ? *closing_ : textScreen_.frame();
  }

  // Draws into the canvas the rows of the frame that differ from the ones drawn last, from
  // the first changed row to the last.
  void present() {
    const IndexedFrame& frame = shown();
    if (!presenter_.update(frame)) {
      return;
    }
    const std::vector<RowSpan>& runs = presenter_.changedRows();
    const RowSpan rows{runs.front().first, runs.back().end};
    const std::array<std::uint32_t, 256>& rgb = presenter_.colours();
    const auto width = static_cast<std::size_t>(frame.width);
    rgba_.resize(frame.pixels.size() * 4);
    for (std::size_t i = static_cast<std::size_t>(rows.first) * width;
         i < static_cast<std::size_t>(rows.end) * width; ++i) {
      const std::uint32_t colour = rgb[frame.pixels[i]];
      rgba_[i * 4] = static_cast<std::uint8_t>(colour >> 16);
      rgba_[i * 4 + 1] = static_cast<std::uint8_t>(colour >> 8);
      rgba_[i * 4 + 2] = static_cast<std::uint8_t>(colour);
      rgba_[i * 4 + 3] = 0xff;
    }
    duomazePresent(rgba_.data(), frame.width, frame.height, rows.first, rows.end);
  }

  // Hands the keyboard events the page queued to the key mapping, one browser event at a time.
  void takeEvents(KeySink& keys) {
    if (graphics_ != nullptr && options_.onlyPlayer) {
      SeatSink seat(keys, *options_.onlyPlayer);
      takeEventsInto(seat);
    } else {
      takeEventsInto(keys);
    }
  }

  void takeEventsInto(KeySink& keys) {
    std::array<char, kEventLimit> buffer{};
    while (duomazeNextEvent(buffer.data(), static_cast<int>(buffer.size())) != 0) {
      const std::optional<PageEvent> event = parsePageEvent(buffer.data());
      if (!event) {
        continue;
      }
      if (const auto* key = std::get_if<KeyDown>(&*event)) {
        translator_.keyDown(*key, &keys);
      } else {
        translator_.text(std::get<TypedText>(*event).utf8, &keys);
        translator_.endOfEvents(&keys);
      }
    }
    translator_.endOfEvents(&keys);
  }

  const WebHostOptions options_;
  const char* state_ = "loading";
  TextScreen textScreen_;
  const IndexedFrame* graphics_ = nullptr;
  std::optional<IndexedFrame> closing_;
  // The line the prompt read last, until the game shows that it took it.
  std::optional<std::string> lastLine_;
  // What the canvas shows.
  FramePresenter presenter_;
  std::vector<std::uint8_t> rgba_;
  KeyTranslator translator_;
  DelaySchedule delays_;
  PresentSchedule presents_;
};

}  // namespace

std::unique_ptr<Host> makeWebHost(WebHostOptions options) {
  return std::make_unique<BrowserHost>(options);
}

}  // namespace duomaze
