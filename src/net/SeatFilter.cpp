/*
 * Allows a key when the room uses one keyboard, when it is the give-up key, or when the key table
 * lists it for the seat's player, seat N being player N - 1.
 */
#include "net/SeatFilter.h"

#include <algorithm>

#include "input/KeyTable.h"

namespace duomaze {

bool seatMayGive(int seat, std::string_view keyString, bool oneKeyboard) {
  if (oneKeyboard || keyString == kGiveUpKey) {
    return true;
  }
  return std::any_of(kKeyTable.begin(), kKeyTable.end(), [&](const KeyStep& step) {
    return step.player == seat - 1 && step.keyString == keyString;
  });
}

}  // namespace duomaze
