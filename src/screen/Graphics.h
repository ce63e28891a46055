#pragma once

#include <cstdint>
#include <optional>

#include "screen/Numbers.h"
#include "screen/Services.h"

namespace duomaze {

// A colour argument of -1 means "omitted": the primitive takes the current colour.
inline constexpr int kOmittedColour = -1;

struct ArcAngles {
  float start = 0.0F;  // radians, counter-clockwise from east
  float end = 0.0F;
};

// Switches to a graphics mode: every pixel 0, the mode's default palette, colours 15, the
// text grid of the mode with the cursor at row 1, column 1, the pen at the screen centre.
// Asking for the current mode changes nothing at all.
void setScreenMode(Services& services, ScreenMode mode);

// Every pixel to the background colour, pen to the centre, draw-string colour to the current
// colour, cursor home.
void clearScreen(Services& services);
// All that clearScreen does but setting the pixels, for a caller that sets every pixel itself
// right after.
void clearScreenExceptPixels(Services& services);

// Entry index becomes the colour 65536 * blue + 256 * green + red, each 0 to 63.
void setPaletteEntry(ScreenState& screen, int index, std::int32_t colour);

// The colour of printed text and of primitives whose colour is omitted; 0 to 15 in 640x480,
// 0 to 255 in 320x200, else error 5.
void setCurrentColour(ScreenState& screen, int colour);

// Solid Bresenham line, both ends included, clipped; the pen ends at the second point.
void drawLine(ScreenState& screen, float x1, float y1, float x2, float y2,
              int colour = kOmittedColour);

// The vertical lines from (x, top) to (x, bottom) for x = left, left + 1, ..., right, drawn
// in turn as drawLine would draw them, with the colour omitted: the same pixels, and the pen
// left at the last line's end. One call instead of one per column, for the tiles that fill a
// cell box column by column.
void drawVerticalLines(ScreenState& screen, float left, float right, float top, float bottom);

// Midpoint circle, or an arc between two angles; the pen stays at the centre.
void drawCircle(ScreenState& screen, float centreX, float centreY, float radius,
                int colour = kOmittedColour, std::optional<ArcAngles> angles = std::nullopt);

// One point; the pen moves there even when it lies off the screen and is not drawn.
void plotPoint(ScreenState& screen, float x, float y, int colour = kOmittedColour);

// Fills from the pen up to the border colour; the pen does not move.
void floodFill(ScreenState& screen, int fillColour, int borderColour);

// The screen centre of the current mode.
[[nodiscard]] Pen screenCentre(const ScreenState& screen);

// A given colour as the mode takes it (above 15 in 640x480 becomes 15), or the current colour
// for kOmittedColour. Sets the draw-string colour, as every primitive does before drawing.
std::uint8_t selectDrawColour(ScreenState& screen, int colour);

// A colour as a colour command or fill takes it in the current mode.
[[nodiscard]] std::uint8_t clampColourToMode(const ScreenState& screen, int colour);

// Rounds a coordinate to the nearest pixel, halves to even, saturating at the 16-bit range.
[[nodiscard]] inline std::int16_t roundCoordinate(float value) {
  return roundToInteger(value);
}

}  // namespace duomaze
