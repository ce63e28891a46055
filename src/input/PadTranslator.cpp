/*
 * Turns gamepads into player moves and giving up, as key presses tagged with the pad's id. join
 * gives a pad the lowest free player of two. button and stick record the pad's state and call
 * update, which picks a direction, the D-pad before the stick, and gives a move at once when it
 * changes. tick, called with the current time, gives repeats of a held direction and gives up once
 * Back or Start has been held long enough.
 */
#include "input/PadTranslator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace duomaze {
namespace {

constexpr int kPlayers = 2;
constexpr double kSectorDegrees = 45;

// The stick's sectors counterclockwise from the right, as the angle runs.
constexpr std::array<Direction, 8> kSectors = {
    Direction::Right, Direction::UpRight,  Direction::Up,   Direction::UpLeft,
    Direction::Left,  Direction::DownLeft, Direction::Down, Direction::DownRight};

double sectorCentre(Direction direction) {
  const auto at = std::find(kSectors.begin(), kSectors.end(), direction);
  // Up, entry 2, is centred at 90 degrees. Only called with a pointing direction, since None is
  // not in the table.
  return kSectorDegrees * static_cast<double>(at - kSectors.begin());
}

// How far apart two angles are, 0 to 180 degrees.
double angleBetween(double a, double b) {
  const double apart = std::fmod(std::fabs(a - b), 360.0);
  // 170 and -170 are 340 apart by subtraction, which folds to 20.
  return apart > 180 ? 360 - apart : apart;
}

// The D-pad's direction; opposite buttons held together cancel out.
Direction dpadDirection(const std::array<bool, 4>& dpad) {
  // Rows and columns of the table below: 0 up or left, 1 neither, 2 down or right.
  const std::size_t row = std::size_t{1} + (dpad[1] ? 1U : 0U) - (dpad[0] ? 1U : 0U);
  const std::size_t column = std::size_t{1} + (dpad[3] ? 1U : 0U) - (dpad[2] ? 1U : 0U);
  // Up and down held together give row 1, neither; up with right gives row 0, column 2, UpRight.
  constexpr std::array<std::array<Direction, 3>, 3> kByOffset = {{
      {Direction::UpLeft, Direction::Up, Direction::UpRight},
      {Direction::Left, Direction::None, Direction::Right},
      {Direction::DownLeft, Direction::Down, Direction::DownRight},
  }};
  return kByOffset[row][column];
}

bool isMenuButton(PadButton button) {
  return button == PadButton::Back || button == PadButton::Start;
}

}  // namespace

// A pad that has already joined keeps its player. With both players taken, the pad is still kept
// with its player left as constructed; update and tick give nothing for it.
std::optional<int> PadTranslator::join(PadId pad) {
  if (find(pad) != nullptr) {
    return find(pad)->player;
  }
  Pad joined;
  joined.id = pad;
  for (int player = 0; player < kPlayers; ++player) {
    if (std::none_of(pads_.begin(), pads_.end(),
                     [&](const Pad& other) { return other.player == player; })) {
      joined.player = player;
      break;
    }
  }
  pads_.push_back(joined);
  return joined.player;
}

// Returns the freed player, which the next join can hand out.
std::optional<int> PadTranslator::leave(PadId pad) {
  const auto found =
      std::find_if(pads_.begin(), pads_.end(), [&](const Pad& known) { return known.id == pad; });
  if (found == pads_.end()) {
    return std::nullopt;
  }
  const std::optional<int> player = found->player;
  pads_.erase(found);
  return player;
}

PadTranslator::Pad* PadTranslator::find(PadId pad) {
  const auto found =
      std::find_if(pads_.begin(), pads_.end(), [&](const Pad& known) { return known.id == pad; });
  return found == pads_.end() ? nullptr : &*found;
}

void PadTranslator::button(PadId id, PadButton which, bool down, PadTime now, KeySink* out) {
  Pad* pad = find(id);
  if (pad == nullptr) {
    return;
  }
  if (isMenuButton(which)) {
    // Back and Start are bits 1 and 2 of one mask. The hold clock starts only when the first of
    // them goes down, so pressing the second does not restart it, and each new hold may give up
    // once.
    const int bit = which == PadButton::Back ? 1 : 2;
    const bool noneHeld = pad->menuButtonsDown == 0;
    pad->menuButtonsDown = down ? pad->menuButtonsDown | bit : pad->menuButtonsDown & ~bit;
    if (noneHeld && down) {
      pad->menuHeldSince = now;
      pad->gaveUp = false;
    }
    return;
  }
  pad->dpad[static_cast<std::size_t>(which)] = down;
  update(*pad, now, out);
}

void PadTranslator::stick(PadId id, int x, int y, PadTime now, KeySink* out) {
  Pad* pad = find(id);
  if (pad == nullptr) {
    return;
  }
  pad->stick = {x, y};
  pad->stickDirection = stickDirectionOf(*pad);
  update(*pad, now, out);
}

Direction PadTranslator::stickDirectionOf(const Pad& pad) const {
  const auto x = static_cast<double>(pad.stick[0]);
  const auto y = static_cast<double>(pad.stick[1]);
  const double deflection = std::hypot(x, y);
  const bool pointing = pad.stickDirection != Direction::None;
  // A centred stick must pass stickEngage to point; a stick that is already pointing falls back to
  // None only below stickDeadZone.
  if (deflection < (pointing ? settings_.stickDeadZone : settings_.stickEngage)) {
    return Direction::None;
  }
  // The stick's y axis grows downwards; angles grow counterclockwise from the right.
  const double angle = std::atan2(-y, x) * 180 / std::numbers::pi;
  // Keeps the current sector while the angle stays within 22.5 degrees plus sectorHysteresis of
  // its centre, so a stick resting on a boundary does not flicker between two sectors.
  if (pointing && angleBetween(angle, sectorCentre(pad.stickDirection)) <=
                      kSectorDegrees / 2 + settings_.sectorHysteresis) {
    return pad.stickDirection;
  }
  // Nearest sector: -100 degrees gives lround(-2.22) = -2, and (-2 + 8) % 8 = 6, which is Down.
  const auto sector = static_cast<int>(std::lround(angle / kSectorDegrees));
  return kSectors[static_cast<std::size_t>((sector + 8) % 8)];
}

void PadTranslator::update(Pad& pad, PadTime now, KeySink* out) {
  const Direction fromDpad = dpadDirection(pad.dpad);
  const Direction direction = fromDpad != Direction::None ? fromDpad : pad.stickDirection;
  if (direction == pad.direction) {
    return;
  }
  pad.direction = direction;
  // Reset on every change, release included, so the first repeat comes repeatDelay after the
  // press.
  pad.nextRepeat = now + settings_.repeatDelay;
  // A new direction is a new press and goes in at once, as a key pressed would.
  if (direction != Direction::None && out != nullptr && pad.player) {
    give(pad, moveAction(*pad.player, direction), *out);
  }
}

void PadTranslator::tick(PadTime now, KeySink* out) {
  for (Pad& pad : pads_) {
    if (!pad.player) {
      continue;
    }
    if (pad.menuButtonsDown != 0 && !pad.gaveUp &&
        now - pad.menuHeldSince >= settings_.giveUpHold) {
      pad.gaveUp = true;
      if (out != nullptr) {
        give(pad, Action::GiveUp, *out);
      }
    }
    // For a repeat due at 1000 with interval 100 that is held back until 1350, the next one
    // becomes due at 1350, not at 1100.
    if (pad.direction != Direction::None && now >= pad.nextRepeat && out != nullptr &&
        !out->waiting(pad.id)) {
      give(pad, moveAction(*pad.player, pad.direction), *out);
      // A repeat held back by a waiting press goes in when the game takes that one; the next
      // keeps the steady rate from there instead of catching up.
      pad.nextRepeat = std::max(pad.nextRepeat + settings_.repeatInterval, now);
    }
  }
}

void PadTranslator::give(const Pad& pad, Action action, KeySink& out) {
  // Tagged with the pad's id, so waiting(pad.id) in tick sees this pad's own presses.
  out.keyPressedBy(actionKeyString(action), pad.id);
}

}  // namespace duomaze
