#pragma once

#include <string_view>

#include "host/Host.h"
#include "input/Actions.h"

namespace duomaze {

// Online, this end's presses are its player's whichever keys gave them: hands presses on with
// the other player's moves made `player`'s (see seatKeyString).
class SeatSink final : public KeySink {
 public:
  SeatSink(KeySink& keys, int player) : keys_(keys), player_(player) {}
  void keyPressed(std::string_view keyString) override {
    keys_.keyPressed(seatKeyString(keyString, player_));
  }
  void keyPressedBy(std::string_view keyString, PressSource source) override {
    keys_.keyPressedBy(seatKeyString(keyString, player_), source);
  }
  [[nodiscard]] bool waiting(PressSource source) const override { return keys_.waiting(source); }

 private:
  KeySink& keys_;
  int player_;
};

}  // namespace duomaze
