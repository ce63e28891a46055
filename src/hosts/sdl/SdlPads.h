#pragma once

#include <functional>
#include <memory>
#include <string>

#include "input/PadTranslator.h"

namespace duomaze {

// The game controllers, through SDL's game controller API: pads join and leave at any time,
// each plays the player the translator gives it (its light shows which, where it has one), and
// a joystick SDL has no mapping for is named once and not used. Needs SDL started, as the
// window starts it; the pads are read as they stand at each look, so SDL's event queue may be
// drained by anyone.
class SdlPads {
 public:
  // `report` receives one line (without its line end) whenever a pad joins or leaves.
  explicit SdlPads(std::function<void(const std::string&)> report);
  ~SdlPads();
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;

  // Looks at the pads after SDL has pumped its events: joins, leaves, buttons, sticks, and the
  // repeats due by now. With `out` null the pads give no presses (the game is not in play).
  void look(KeySink* out);
  // Whether a joystick of any kind is plugged in.
  [[nodiscard]] bool anyPlugged() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace duomaze
