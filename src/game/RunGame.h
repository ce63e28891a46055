#pragma once

#include <cstdint>

#include "game/GameObserver.h"
#include "screen/Services.h"

namespace duomaze {

inline constexpr const char* kHelpLine = "Keys left: asdw | Keys right: cursor";
inline constexpr const char* kSpeedPrompt =
    "Speed (10 for 386 DX, 1000000 for P4 3.2, more is slower):";

// The whole game: the speed prompt, the level loop, the frame loop and the closing screen,
// ending through endProgram. Run-time errors propagate to the caller (see runProgram).
[[noreturn]] void runGame(Services& services, GameObserver& observer);

// The program's entry: runs the game, takes a run-time error through its error path, and
// returns the exit status of the program end.
int runProgram(Services& services, GameObserver& observer);

}  // namespace duomaze
