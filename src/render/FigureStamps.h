#pragma once

#include "screen/ScreenState.h"

namespace duomaze {

// The player and monster figures set the same pixels of their box whatever the box showed,
// as long as a few conditions hold. Those pixels are recorded once, by drawing each figure the
// plain way into a small scratch screen, and are then copied into a box as whole words: a
// figure costs a few dozen stores instead of seven draw strings or ten circles.
//
// Each function does what the plain drawing does, to the pixel and to the pen and colours, and
// returns true; or, when a condition does not hold, changes nothing and returns false, and the
// caller draws the plain way. The conditions, for both: a 640x480 screen, a cell position of
// whole numbers whose box lies wholly on the screen.

// Also: the colour a whole number from 0 to 15 other than the current colour, no pixel of that
// colour in the box (the fills would stop at it), and draw strings neither scaled, rotated nor
// carrying a pending prefix.
[[nodiscard]] bool stampPlayer(ScreenState& screen, float colour, float column, float row);

[[nodiscard]] bool stampMonster(ScreenState& screen, float column, float row);

}  // namespace duomaze
