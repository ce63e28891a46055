#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/GameObserver.h"
#include "screen/Services.h"

namespace duomaze {

inline constexpr const char* kHelpLine = "Keys left: asdw | Keys right: cursor";
inline constexpr const char* kSpeedPrompt =
    "Speed (10 for 386 DX, 1000000 for P4 3.2, more is slower):";

// The level a game starts at: the head of the chain.
inline constexpr const char* kFirstLevel = "lvl01.dat";

// The whole game: the speed prompt, the level loop, the frame loop and the closing screen,
// ending through endProgram. Run-time errors propagate to the caller (see runProgram). A game
// started at another level of the chain (startLevel) starts from the same fresh state: health
// 0 and only the figures that level places, whatever the levels before it would have left.
[[noreturn]] void runGame(Services& services, GameObserver& observer,
                          const std::string& startLevel = kFirstLevel);

// The program's entry: runs the game, takes a run-time error through its error path, and
// returns the exit status of the program end.
int runProgram(Services& services, GameObserver& observer,
               const std::string& startLevel = kFirstLevel);

// Why a start level named on a command line cannot be used, in a few words; empty when it
// can. Levels are files of the game folder, so a name is a bare file name: no folder part.
[[nodiscard]] std::string startLevelProblem(std::string_view name);

}  // namespace duomaze
