#pragma once

#include "screen/ScreenState.h"

namespace duomaze {

inline constexpr float kPlayer1Colour = 0.0F;
inline constexpr float kPlayer2Colour = 6.0F;

// The player figure in colour c, in the left part of the box. Expects the current colour to
// differ from c (callers erase the box first), since the head fill starts on a point drawn in
// the current colour. Leaves the current colour as it found it.
void drawPlayer(ScreenState& screen, float colour, float column, float row);
// The monster: a light-red ring around a light-green disc of circles. Leaves the current
// colour 10; pixels between the circles keep what the box showed.
void drawMonster(ScreenState& screen, float column, float row);
// The same figures drawn the plain way, primitive by primitive: what the two above do when a
// recorded figure cannot stand in for them (render/FigureStamps.h).
void drawPlayerPlain(ScreenState& screen, float colour, float column, float row);
void drawMonsterPlain(ScreenState& screen, float column, float row);

// The bonus item: a solid yellow diamond. Leaves the current colour as it found it.
void drawBonus(ScreenState& screen, float column, float row);

}  // namespace duomaze
