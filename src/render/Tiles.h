#pragma once

#include "screen/ScreenState.h"

namespace duomaze {

// Cell (x, y) is the 21 x 21 pixel box from (21x + 10, 21y + 10) to (21x + 30, 21y + 30).
inline constexpr float kCellPitch = 21.0F;
inline constexpr float kCellOrigin = 10.0F;
inline constexpr float kCellSpan = 20.0F;  // last offset inside a box

[[nodiscard]] constexpr float cellLeft(float column) {
  return kCellPitch * column + kCellOrigin;
}
[[nodiscard]] constexpr float cellTop(float row) {
  return kCellPitch * row + kCellOrigin;
}

// The floor tile: the whole box in colour 7, column by column. Leaves the current colour 7.
void eraseCell(ScreenState& screen, float column, float row);
// The wall tile: the whole box in colour 8. Leaves the current colour 8.
void drawWallTile(ScreenState& screen, float column, float row);
// The exit tile: an arched doorway outline in colour 0 over what the box shows, open at the
// bottom. Leaves the current colour 0.
void drawExitTile(ScreenState& screen, float column, float row);

}  // namespace duomaze
