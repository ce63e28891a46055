#pragma once

#include <string_view>

namespace duomaze {

// Whether seat 1 or 2 may give this key string: the keys that move its own player in the
// game's key table, and Escape, which gives up from either seat as at one keyboard. A room
// played at one keyboard takes any key from either seat.
[[nodiscard]] bool seatMayGive(int seat, std::string_view keyString, bool oneKeyboard);

}  // namespace duomaze
