#pragma once

#include "host/IndexedFrame.h"
#include "hosts/terminal/CellGrid.h"

namespace duomaze {

// Reads the character the 8x16 font drew at pixel (x, y) of the frame, in its two palette
// colours: the inverse of drawing text in a graphics mode. A cell of one colour is a blank of
// that colour; one that no glyph of the font explains is a blank of the colour of its first
// pixel. Colours are palette indexes here.
[[nodiscard]] TerminalCell readTextCell(const IndexedFrame& frame, int x, int y);

}  // namespace duomaze
