// Temporary: the line, circle, fill and draw-string services are being written on
// their own branch; these keep the rest of the program linking until they land.
#include "screen/DrawString.h"
#include "screen/Graphics.h"

namespace duomaze {

void drawLine(ScreenState& screen, float, float, float x2, float y2, int colour) {
  selectDrawColour(screen, colour);
  screen.pen = {roundCoordinate(x2), roundCoordinate(y2)};
}

void drawCircle(ScreenState& screen, float cx, float cy, float, int colour,
                std::optional<ArcAngles>) {
  selectDrawColour(screen, colour);
  screen.pen = {roundCoordinate(cx), roundCoordinate(cy)};
}

void floodFill(ScreenState&, int, int) {}

void runDrawString(ScreenState&, std::string_view) {}

}  // namespace duomaze
