#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/KeyTranslator.h"
#include "input/KeysConfig.h"
#include "screen/Keyboard.h"

namespace duomaze {
namespace {

const std::string kPlayerOneUp{'\0', 72};
constexpr int kKeypad8 = usb::kKeypad1 + 7;
constexpr int kW = usb::kA + 22;

struct Rates {
  int repeatsPerSecond;
  int passesPerSecond;
  // How often the host takes the window's events.
  int lookMs;
};

struct Outcome {
  int stepsWhileHeld = 0;
  int stepsAfterRelease = 0;
  int tapsGiven = 0;
  int tapsTaken = 0;
  // The most passes a tap of the other player waited in the buffer before the game took it.
  int longestTapWait = 0;
};

// Player 1 holds keypad 8 (NumLock on, so every repeat types its digit as well) for `holdMs`
// while player 2 taps W four times a second; the desktop repeats the held key after 500 ms at
// the given rate, the host hands the events over in batches, and the game takes
// one press from the shared buffer each pass, as it does.
Outcome play(const Rates& rates, int holdMs, int lengthMs) {
  KeyTranslator translator(keyPreset("classic").value());
  translator.setPlaying(true);
  KeyboardBuffer buffer;
  const int repeatMs = 1000 / rates.repeatsPerSecond;
  const int passMs = 1000 / rates.passesPerSecond;
  struct Event {
    int usage;
    KeyCode key;
    const char* text;
    bool repeat;
  };
  std::vector<Event> queued;
  std::vector<int> tapPasses;
  Outcome outcome;
  int pass = 0;
  for (int now = 0; now <= lengthMs; ++now) {
    if (now < holdMs && (now == 0 || (now >= 500 && (now - 500) % repeatMs == 0))) {
      queued.push_back({kKeypad8, usageKey(kKeypad8), "8", now != 0});
    }
    if (now % 250 == 130) {
      queued.push_back({kW, 'w', "w", false});
      ++outcome.tapsGiven;
    }
    // The host looks at the window's events now and then during a delay, and at every pass.
    if (now % rates.lookMs == 0 || now % passMs == 0) {
      for (const Event& event : queued) {
        if (event.usage == kW) {
          tapPasses.push_back(pass);
        }
        translator.keyDown({event.usage, true, false, event.repeat, event.key}, &buffer);
        translator.text(event.text, &buffer);
      }
      translator.endOfEvents(&buffer);
      queued.clear();
    }
    if (now % passMs == passMs - 1) {
      ++pass;
      const std::string taken = buffer.take();
      if (taken == kPlayerOneUp) {
        ++(now < holdMs ? outcome.stepsWhileHeld : outcome.stepsAfterRelease);
      } else if (taken == "w") {
        const int waited = pass - tapPasses[static_cast<std::size_t>(outcome.tapsTaken)];
        outcome.longestTapWait = std::max(outcome.longestTapWait, waited);
        ++outcome.tapsTaken;
      }
    }
  }
  return outcome;
}

TEST(HeldKeyTest, StopsAtReleaseAndLeavesTheOtherPlayerRoom) {
  for (const Rates rates : {Rates{25, 10, 16}, Rates{40, 10, 50}, Rates{25, 33, 16},
                            Rates{40, 33, 50}, Rates{40, 33, 5}}) {
    const std::string what = std::to_string(rates.repeatsPerSecond) + " repeats and " +
                             std::to_string(rates.passesPerSecond) + " passes a second";
    const int holdMs = 3000;
    const Outcome outcome = play(rates, holdMs, 6000);
    EXPECT_LE(outcome.stepsAfterRelease, 1) << what;
    EXPECT_EQ(outcome.tapsTaken, outcome.tapsGiven) << what;
    EXPECT_LE(outcome.longestTapWait, 2) << what;
    // Held past the repeat delay, the figure keeps walking at the slower of the two rates: at
    // least one step in every two passes and every two repeats, the taps aside.
    const int passes = (holdMs - 500) * rates.passesPerSecond / 1000;
    const int repeats = (holdMs - 500) * rates.repeatsPerSecond / 1000;
    EXPECT_GE(outcome.stepsWhileHeld, (std::min(passes, repeats) - outcome.tapsGiven) / 2) << what;
  }
}

TEST(HeldKeyTest, RepeatWaitsOnlyForAnEarlierPressOfTheSameKey) {
  KeyboardBuffer buffer;
  KeyTranslator translator;
  translator.setPlaying(true);
  translator.keyDown({usb::kUp}, &buffer);
  translator.keyDown({usb::kUp, false, false, true}, &buffer);  // the first still waits
  translator.keyDown({usb::kLeft, false, false, true}, &buffer);
  translator.keyDown({usb::kUp}, &buffer);  // pressed again: a press of its own
  translator.keyDown({usb::kA, false, false, true}, &buffer);
  translator.text("a", &buffer);
  translator.keyDown({usb::kA, false, false, true}, &buffer);
  translator.text("a", &buffer);  // dropped with the repeat that typed it
  translator.endOfEvents(&buffer);
  std::vector<std::string> taken;
  for (std::string press = buffer.take(); !press.empty(); press = buffer.take()) {
    taken.push_back(press);
  }
  EXPECT_EQ(taken,
            (std::vector<std::string>{kPlayerOneUp, std::string{'\0', 75}, kPlayerOneUp, "a"}));
  // Taken, the key repeats again.
  translator.keyDown({usb::kUp, false, false, true}, &buffer);
  EXPECT_EQ(buffer.take(), kPlayerOneUp);
}

TEST(HeldKeyTest, TypingLineTakesEveryRepeat) {
  // A sink that keeps nothing has nothing waiting: a held Backspace at the prompt erases on.
  struct Line final : KeySink {
    void keyPressed(std::string_view keyString) override { presses.emplace_back(keyString); }
    std::vector<std::string> presses;
  } line;
  KeyTranslator translator;
  for (int i = 0; i < 3; ++i) {
    translator.keyDown({usb::kBackspace, false, false, i != 0}, &line);
  }
  EXPECT_EQ(line.presses, (std::vector<std::string>(3, "\b")));
}

}  // namespace
}  // namespace duomaze
