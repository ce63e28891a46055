#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/Host.h"
#include "input/Actions.h"

namespace duomaze {

// A pad as the host numbers it; it keeps the number while plugged in.
using PadId = std::int32_t;
// Time since any fixed start: the host's clock, or a test's.
using PadTime = std::chrono::milliseconds;

enum class PadButton { DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start };

struct PadSettings {
  // A held direction gives its first move at once, the next after `repeatDelay`, then one every
  // `repeatInterval`: sooner and faster than a keyboard's usual repeat, so a pad never moves a
  // player less than a held key would.
  PadTime repeatDelay{250};
  PadTime repeatInterval{30};
  // Back or Start held this long gives up; a stray press does not.
  PadTime giveUpHold{1000};
  // Stick deflection out of 32767: a resting stick must come past `stickEngage` to point, and
  // points until it falls below `stickDeadZone`, so that a stick trembling at the edge gives no
  // string of presses.
  int stickDeadZone = 8000;
  int stickEngage = 10000;
  // A pointing stick keeps its direction until it is this many degrees past the edge of its
  // 45-degree sector, for the same reason.
  double sectorHysteresis = 7.5;
};

// Turns the pads' buttons and left sticks into the key strings of the player each pad plays.
// Pads play players in the order they join, the first player 1, the next player 2; a pad that
// leaves frees its player for the next pad to join; a third pad plays nobody.
//
// A held direction repeats, but a repeat waits while the pad's previous press is still in the
// game's keyboard buffer: the game takes one press per pass from a buffer both players share,
// and a pad that filled it would starve the other player and run on after it let go.
class PadTranslator {
 public:
  explicit PadTranslator(PadSettings settings = {}) : settings_(settings) {}

  // The player (0 or 1) the new pad plays, or none when both players have a pad.
  std::optional<int> join(PadId pad);
  // The player the pad played, if any. It gives no more presses.
  std::optional<int> leave(PadId pad);

  // With `out` null the pad's state follows the event but no press is given (the game is not
  // in play).
  void button(PadId id, PadButton which, bool down, PadTime now, KeySink* out);
  // Where the left stick stands, each axis -32768 (left, up) to 32767 (right, down).
  void stick(PadId id, int x, int y, PadTime now, KeySink* out);
  // Gives the repeats and the giving up that are due by `now`.
  void tick(PadTime now, KeySink* out);

 private:
  struct Pad {
    PadId id = 0;
    std::optional<int> player;
    std::array<bool, 4> dpad{};
    std::array<int, 2> stick{};
    Direction stickDirection = Direction::None;
    Direction direction = Direction::None;
    PadTime nextRepeat{};
    int menuButtonsDown = 0;
    PadTime menuHeldSince{};
    bool gaveUp = false;
  };

  Pad* find(PadId pad);
  void update(Pad& pad, PadTime now, KeySink* out);
  [[nodiscard]] Direction stickDirectionOf(const Pad& pad) const;
  static void give(const Pad& pad, Action action, KeySink& out);

  PadSettings settings_;
  std::vector<Pad> pads_;
};

}  // namespace duomaze
