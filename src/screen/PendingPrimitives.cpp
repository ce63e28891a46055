// Temporary: the line, circle, fill, draw-string and font services are being written on
// their own branch; these keep the rest of the program linking until they land.
#include "screen/DrawString.h"
#include "screen/Font.h"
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

namespace {
constexpr std::uint8_t kBlank[256 * 16] = {};
}
const Font& font8x16() {
  static const Font font{16, kBlank};
  return font;
}
const Font& font8x8() {
  static const Font font{8, std::span<const std::uint8_t>(kBlank, 256 * 8)};
  return font;
}

}  // namespace duomaze
