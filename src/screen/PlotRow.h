#pragma once

#include <algorithm>
#include <cstdint>

#include "screen/ScreenState.h"

namespace duomaze {

// The same as plotPoint at (x, y), (x + 1, y) ... (x + count - 1, y), for whole-number
// coordinates (which need no rounding) and a given colour: the points on the screen are set,
// the draw-string colour becomes the colour as the mode takes it, and the pen ends at the
// last point, on the screen or not. Nothing happens for a count of 0. The row must not run
// past column 32767. Inline, because pictures are plotted point by point.
inline void plotRow(ScreenState& screen, std::int16_t x, std::int16_t y, int count,
                    std::uint8_t colour) {
  if (count <= 0) {
    return;
  }
  const std::uint8_t drawn = screen.mode == ScreenMode::Mode320x200x256
                                 ? colour
                                 : std::min<std::uint8_t>(colour, std::uint8_t{15});
  screen.drawStringColour = drawn;
  screen.pen = {static_cast<std::int16_t>(x + count - 1), y};
  IndexedFrame& frame = screen.frame;
  if (y < 0 || y >= frame.height) {
    return;
  }
  frame.markChanged();
  const int first = std::max<int>(x, 0);
  const int end = std::min(x + count, frame.width);
  if (end - first == 1) {
    frame.at(first, y) = drawn;  // the common case in pictures; spares a memset call
  } else if (first < end) {
    std::fill_n(&frame.at(first, y), end - first, drawn);
  }
}

}  // namespace duomaze
