#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "input/PadTranslator.h"
#include "screen/Keyboard.h"

namespace duomaze {
namespace {

using std::chrono::milliseconds;

std::string ext(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

// A buffer that keeps every press and never gives one up: a pad's press, once given, waits.
struct Recorder final : KeySink {
  void keyPressed(std::string_view keyString) override { presses.emplace_back(keyString); }
  void keyPressedBy(std::string_view keyString, PressSource source) override {
    keyPressed(keyString);
    sources.push_back(source);
  }
  [[nodiscard]] bool waiting(PressSource source) const override {
    return std::find(sources.begin(), sources.end(), source) != sources.end();
  }
  std::vector<std::string> presses;
  std::vector<PressSource> sources;
};

// A pad and the buffer its presses go to.
struct Rig {
  PadTranslator pads;
  Recorder keys;
  Recorder& out = keys;

  void stick(PadId pad, int x, int y, int at = 0) { pads.stick(pad, x, y, milliseconds(at), &out); }
};

struct StickCase {
  const char* name;
  int x;
  int y;
  std::string lastPress;  // empty: none
};

class StickTest : public testing::TestWithParam<StickCase> {};

// The stick points in eight sectors of 45 degrees around the eight directions.
TEST_P(StickTest, PointsPlayerOneInItsSector) {
  Rig rig;
  ASSERT_EQ(rig.pads.join(7), 0);
  rig.stick(7, GetParam().x, GetParam().y);
  EXPECT_EQ(rig.keys.presses.empty() ? "" : rig.keys.presses.back(), GetParam().lastPress);
}

// A point at `degrees` counterclockwise from the right, `length` out of 32767.
StickCase at(const char* name, double degrees, double length, std::string lastPress) {
  const double radians = degrees * std::numbers::pi / 180;
  return {name, static_cast<int>(std::lround(length * std::cos(radians))),
          static_cast<int>(std::lround(-length * std::sin(radians))), std::move(lastPress)};
}

INSTANTIATE_TEST_SUITE_P(
    Sectors, StickTest,
    testing::Values(StickCase{"Centre", 0, 0, ""}, StickCase{"InsideDeadZone", 9000, 0, ""},
                    StickCase{"Right", 12000, 0, ext(77)}, StickCase{"Up", 0, -32768, ext(72)},
                    StickCase{"Left", -32768, 0, ext(75)}, StickCase{"Down", 0, 32767, ext(80)},
                    at("UpRight", 45, 30000, "9"), at("UpLeft", 135, 30000, "7"),
                    at("DownLeft", 225, 30000, "1"), at("DownRight", 315, 30000, "3"),
                    at("RightUpToItsEdge", 22, 30000, ext(77)),
                    at("UpRightFromItsEdge", 23, 30000, "9"),
                    at("DownJustRightOfIt", 290, 30000, ext(80)),
                    at("DiagonalInsideDeadZone", 45, 9500, "")),
    [](const testing::TestParamInfo<StickCase>& param) { return std::string(param.param.name); });

TEST(PadTranslatorTest, StickTremblingAtAnEdgeGivesNoStringOfPresses) {
  Rig rig;
  rig.pads.join(1);
  const auto point = [&](double degrees, double length) {
    const StickCase c = at("", degrees, length, "");
    rig.stick(1, c.x, c.y);
  };
  point(20, 30000);
  point(26, 30000);  // past the sector's edge, within the margin
  point(20, 30000);
  point(29, 30000);
  EXPECT_EQ(rig.keys.presses, std::vector<std::string>{ext(77)});
  point(31, 30000);  // past the margin
  EXPECT_EQ(rig.keys.presses, (std::vector<std::string>{ext(77), "9"}));
  // Back towards the centre: the dead zone lets go below 8000, and points again only from 10000.
  point(45, 8500);
  point(45, 7900);
  point(45, 9900);
  EXPECT_EQ(rig.keys.presses.size(), 2U);
  point(45, 10100);
  EXPECT_EQ(rig.keys.presses, (std::vector<std::string>{ext(77), "9", "9"}));
}

TEST(PadTranslatorTest, DpadGivesEightDirectionsAndWinsOverTheStick) {
  Rig rig;
  rig.pads.join(1);
  rig.pads.join(2);  // player 2: its letters
  const auto press = [&](PadButton button, bool down) {
    rig.pads.button(2, button, down, milliseconds(0), &rig.out);
  };
  press(PadButton::DpadUp, true);
  press(PadButton::DpadLeft, true);
  press(PadButton::DpadDown, true);  // up and down cancel: left alone
  press(PadButton::DpadUp, false);
  press(PadButton::DpadLeft, false);
  EXPECT_EQ(rig.keys.presses, (std::vector<std::string>{"w", "q", "a", "y", "x"}));
  rig.stick(2, 30000, 0);  // the D-pad is held: the stick waits
  press(PadButton::DpadDown, false);
  EXPECT_EQ(rig.keys.presses.back(), "d");
}

TEST(PadTranslatorTest, PadsPlayPlayersInTheOrderTheyJoin) {
  PadTranslator pads;
  EXPECT_EQ(pads.join(10), 0);
  EXPECT_EQ(pads.join(11), 1);
  EXPECT_EQ(pads.join(12), std::nullopt);
  EXPECT_EQ(pads.leave(10), 0);
  EXPECT_EQ(pads.leave(10), std::nullopt);
  EXPECT_EQ(pads.join(13), 0);  // the freed player
  EXPECT_EQ(pads.leave(12), std::nullopt);
}

TEST(PadTranslatorTest, PadThatLeftGivesNothingAndPlaysOnWhenBack) {
  Rig rig;
  rig.pads.join(1);
  rig.pads.button(1, PadButton::DpadRight, true, milliseconds(0), &rig.out);
  rig.pads.leave(1);
  rig.pads.tick(milliseconds(2000), &rig.out);
  rig.pads.button(1, PadButton::DpadRight, false, milliseconds(2000), &rig.out);
  rig.pads.button(9, PadButton::DpadUp, true, milliseconds(2000), &rig.out);  // never joined
  EXPECT_EQ(rig.keys.presses, std::vector<std::string>{ext(77)});
  rig.pads.join(1);
  rig.pads.button(1, PadButton::DpadUp, true, milliseconds(3000), &rig.out);
  EXPECT_EQ(rig.keys.presses, (std::vector<std::string>{ext(77), ext(72)}));
}

TEST(PadTranslatorTest, OutOfPlayThePadGivesNothing) {
  Rig rig;
  rig.pads.join(1);
  rig.pads.button(1, PadButton::DpadUp, true, milliseconds(0), nullptr);
  rig.pads.tick(milliseconds(1000), nullptr);
  EXPECT_TRUE(rig.keys.presses.empty());
  // Held into play, it repeats.
  rig.pads.tick(milliseconds(1001), &rig.out);
  EXPECT_EQ(rig.keys.presses, std::vector<std::string>{ext(72)});
}

TEST(PadTranslatorTest, BackOrStartHeldForASecondGivesUpOnce) {
  Rig rig;
  rig.pads.join(1);
  const auto button = [&](PadButton which, bool down, int at) {
    rig.pads.button(1, which, down, milliseconds(at), &rig.out);
  };
  const auto tick = [&](int at) { rig.pads.tick(milliseconds(at), &rig.out); };
  button(PadButton::Start, true, 0);
  tick(900);
  button(PadButton::Start, false, 950);
  tick(2000);
  EXPECT_TRUE(rig.keys.presses.empty()) << "a stray press gives up";
  button(PadButton::Back, true, 3000);
  button(PadButton::Start, true, 3500);  // the second does not restart the hold
  tick(3999);
  EXPECT_TRUE(rig.keys.presses.empty());
  tick(4000);
  tick(6000);
  EXPECT_EQ(rig.keys.presses, std::vector<std::string>{"\x1b"});
}

struct Play {
  std::vector<int> padMoves;
  std::vector<int> heldKeyMoves;
  int tapsGiven = 0;
  int tapsTaken = 0;
  std::size_t mostPadPressesWaiting = 0;
};

struct Players {
  bool pad = false;      // pad 1 (player 1) pushed up
  bool heldKey = false;  // or player 1's key 8 held instead
  bool taps = false;     // player 2 tapping w five times a second
};

// Plays `lengthMs` of a game that polls once every `passMs` from the shared buffer of 15, with
// player 1 moving up from 0 to `holdMs`. The held key repeats after 500 ms, 30 times a second,
// as desktops set it by default. Moves are noted by the time the game took them.
Play play(int passMs, int holdMs, int lengthMs, Players players) {
  PadTranslator pads;
  KeyboardBuffer buffer;
  KeyboardBuffer& keyboard = buffer;
  KeyboardBuffer& out = buffer;
  pads.join(1);
  Play result;
  int nextKeyRepeat = 0;
  for (int now = 0; now <= lengthMs; ++now) {
    if (players.pad && (now == 0 || now == holdMs)) {
      pads.button(1, PadButton::DpadUp, now == 0, milliseconds(now), &out);
    }
    if (players.heldKey && now < holdMs && now == nextKeyRepeat) {
      keyboard.keyPressed("8");
      nextKeyRepeat = now == 0 ? 500 : now + 33;
    }
    if (players.taps && now % 200 == 150) {
      keyboard.keyPressed("w");
      ++result.tapsGiven;
    }
    pads.tick(milliseconds(now), &out);
    std::size_t padWaiting = 0;
    KeyboardBuffer copy = buffer;
    for (std::string press = copy.take(); !press.empty(); press = copy.take()) {
      padWaiting += press == ext(72) ? 1 : 0;
    }
    result.mostPadPressesWaiting = std::max(result.mostPadPressesWaiting, padWaiting);
    if (now % passMs == passMs - 1) {
      const std::string taken = buffer.take();
      if (taken == ext(72)) {
        result.padMoves.push_back(now);
      } else if (taken == "8") {
        result.heldKeyMoves.push_back(now);
      } else if (taken == "w") {
        ++result.tapsTaken;
      }
    }
  }
  return result;
}

TEST(PadRepeatTest, HeldDirectionRepeatsAfterADelayAtASteadyRate) {
  // A game faster than the repeat takes every press as it comes.
  const Play fast = play(1, 400, 400, {.pad = true});
  EXPECT_EQ(fast.padMoves, (std::vector<int>{0, 250, 280, 310, 340, 370}));
}

TEST(PadRepeatTest, PadMovesNoLessThanAHeldKeyAndLeavesTheOtherPlayerRoom) {
  struct Case {
    int passMs;
    const char* what;
  };
  for (const Case& c : {Case{1, "fast game"}, Case{20, "game at 50 passes a second"},
                        Case{100, "game at 10 passes a second"}}) {
    const Play pad = play(c.passMs, 3000, 6000, {.pad = true});
    const Play key = play(c.passMs, 3000, 6000, {.heldKey = true});
    const auto whileHeld = [](const std::vector<int>& moves) {
      return std::ranges::count_if(moves, [](int at) { return at < 3000; });
    };
    EXPECT_GE(whileHeld(pad.padMoves), whileHeld(key.heldKeyMoves)) << c.what;
    // The pad stops when it is let go; a held key runs on while its flood drains.
    ASSERT_FALSE(pad.padMoves.empty()) << c.what;
    EXPECT_LT(pad.padMoves.back(), 3000 + 2 * c.passMs) << c.what;

    const Play shared = play(c.passMs, 3000, 6000, {.pad = true, .taps = true});
    EXPECT_LE(shared.mostPadPressesWaiting, 1U) << c.what;
    EXPECT_EQ(shared.tapsTaken, shared.tapsGiven) << c.what;
  }
  // At 10 passes a second the pad moves in every pass after its delay.
  EXPECT_GE(play(100, 3000, 6000, {.pad = true}).padMoves.size(), 28U);
  // Beside it, a held key leaves no room: the other player's taps are lost.
  const Play flood = play(100, 3000, 6000, {.heldKey = true, .taps = true});
  EXPECT_LT(flood.tapsTaken, flood.tapsGiven);
}

}  // namespace
}  // namespace duomaze
