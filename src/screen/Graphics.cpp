/*
 * Mode switching, clearing, palette and colour state, and point plotting for the graphics screen
 * held in ScreenState. setScreenMode resets the frame size, pixels, palette, colours, text grid,
 * cursor and pen. clearScreen runs clearScreenExceptPixels and then fills the frame with the
 * background colour. Colour arguments pass through selectDrawColour, which also records the
 * draw-string colour. Each change to pixels or palette calls markChanged.
 */
#include "screen/Graphics.h"

#include <algorithm>
#include <cmath>

#include "screen/DefaultPalettes.h"
#include "screen/Numbers.h"
#include "screen/RuntimeError.h"
#include "screen/TextOutput.h"

namespace duomaze {

Pen screenCentre(const ScreenState& screen) {
  // Integer halves: 640x480 gives (320, 240), and 320x200 gives (160, 100).
  return {static_cast<std::int16_t>(screen.frame.width / 2),
          static_cast<std::int16_t>(screen.frame.height / 2)};
}

void setScreenMode(Services& services, ScreenMode mode) {
  ScreenState& screen = services.screen;
  if (mode == screen.mode) {
    // Returning before any reset keeps the pixels, palette and cursor of the current mode.
    return;
  }
  if (mode == ScreenMode::StartupText) {
    // Only the program end goes back to the start-up console.
    throw RuntimeError(kIllegalFunctionCall);
  }
  // Any mode other than the 256-colour one is set up as 640x480 with 16 colours.
  const bool vga256 = mode == ScreenMode::Mode320x200x256;
  screen.mode = mode;
  screen.frame.width = vga256 ? 320 : 640;
  screen.frame.height = vga256 ? 200 : 480;
  // 64000 or 307200 bytes, one palette index each, all 0.
  screen.frame.pixels.assign(
      static_cast<std::size_t>(screen.frame.width) * static_cast<std::size_t>(screen.frame.height),
      0);
  screen.frame.palette = vga256 ? defaultVgaPalette256() : defaultPalette16();
  screen.currentColour = 15;
  screen.drawStringColour = 15;
  screen.backgroundColour = 0;
  screen.textGrid = textGridOf(mode);
  screen.cursor = {1, 1};
  // Computed after the width and height are set, so it is the new mode's centre.
  screen.pen = screenCentre(screen);
  screen.drawString = {};
  screen.modeChangedSinceStartup = true;
  screen.frame.markChanged();
  services.host.showGraphics(screen.frame);
}

void clearScreenExceptPixels(Services& services) {
  ScreenState& screen = services.screen;
  screen.cursor = {1, 1};
  // In the start-up text mode only the cursor moves; the pen, draw string and frame belong to the
  // graphics modes.
  if (screen.mode == ScreenMode::StartupText) {
    return;
  }
  screen.pen = screenCentre(screen);
  screen.drawString = {};
  screen.drawStringColour = screen.currentColour;
}

void clearScreen(Services& services) {
  clearScreenExceptPixels(services);
  ScreenState& screen = services.screen;
  if (screen.mode != ScreenMode::StartupText) {
    std::fill(screen.frame.pixels.begin(), screen.frame.pixels.end(), screen.backgroundColour);
    screen.frame.markChanged();
  }
}

void setPaletteEntry(ScreenState& screen, int index, std::int32_t colour) {
  const int entries = screen.mode == ScreenMode::Mode320x200x256 ? 256 : 16;
  // The mask allows only bits 0 to 5 of each of the three low bytes, and a negative colour fails
  // it through its sign bits. For example, 0x003F00 passes, but 0x000040 fails because red would
  // be 64.
  if (index < 0 || index >= entries || (colour & ~std::int32_t{0x3F3F3F}) != 0) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  screen.frame.palette[static_cast<std::size_t>(index)] = {
      static_cast<std::uint8_t>(colour & 0x3F), static_cast<std::uint8_t>((colour >> 8) & 0x3F),
      static_cast<std::uint8_t>((colour >> 16) & 0x3F)};
  screen.frame.markChanged();
}

void setCurrentColour(ScreenState& screen, int colour) {
  const int highest = screen.mode == ScreenMode::Mode320x200x256 ? 255 : 15;
  if (colour < 0 || colour > highest) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  screen.currentColour = static_cast<std::uint8_t>(colour);
}

// Too-high values are clamped rather than refused (200 in 640x480 gives 15); only negative values
// are errors.
std::uint8_t clampColourToMode(const ScreenState& screen, int colour) {
  if (colour < 0) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  const int highest = screen.mode == ScreenMode::Mode320x200x256 ? 255 : 15;
  return static_cast<std::uint8_t>(std::min(colour, highest));
}

std::uint8_t selectDrawColour(ScreenState& screen, int colour) {
  screen.drawStringColour =
      colour == kOmittedColour ? screen.currentColour : clampColourToMode(screen, colour);
  return screen.drawStringColour;
}

void plotPoint(ScreenState& screen, float x, float y, int colour) {
  const std::uint8_t drawn = selectDrawColour(screen, colour);
  // The pen moves before the bounds check, so an off-screen point still moves it.
  screen.pen = {roundCoordinate(x), roundCoordinate(y)};
  if (screen.frame.contains(screen.pen.x, screen.pen.y)) {
    screen.frame.at(screen.pen.x, screen.pen.y) = drawn;
    screen.frame.markChanged();
  }
}

}  // namespace duomaze
