#pragma once

#include <string_view>

#include "screen/ScreenState.h"

namespace duomaze {

// Interprets a draw string from the pen: moves, lines, colours and fills. A malformed command
// is error 5, after the commands before it have taken effect.
void runDrawString(ScreenState& screen, std::string_view commands);

}  // namespace duomaze
