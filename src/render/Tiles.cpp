#include "render/Tiles.h"

#include "screen/Graphics.h"

namespace duomaze {

namespace {

// Fills a box with vertical lines in the current colour, as the floor and wall tiles do.
void fillBoxByColumns(ScreenState& screen, float column, float row, int colour) {
  setCurrentColour(screen, colour);
  const float left = cellLeft(column);
  const float top = cellTop(row);
  drawVerticalLines(screen, left, left + kCellSpan, top, top + kCellSpan);
}

}  // namespace

void eraseCell(ScreenState& screen, float column, float row) {
  fillBoxByColumns(screen, column, row, 7);
}

void drawWallTile(ScreenState& screen, float column, float row) {
  fillBoxByColumns(screen, column, row, 8);
}

void drawExitTile(ScreenState& screen, float column, float row) {
  const float left = cellLeft(column);
  const float top = cellTop(row);
  setCurrentColour(screen, 0);
  drawLine(screen, left, top + 20, left, top + 10);            // left post
  drawLine(screen, left + 20, top + 20, left + 20, top + 10);  // right post
  // The arch ends at 3.14, not at pi; the arc rule still reaches the left post's top.
  drawCircle(screen, left + 10, top + 10, 10, 0, ArcAngles{0.0F, 3.14F});
  drawLine(screen, left + 5, top + 12, left + 5, top + 8);  // the hook inside the doorway
  drawLine(screen, left + 5, top + 8, left + 10, top + 8);
}

}  // namespace duomaze
