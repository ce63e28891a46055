#pragma once

#include "host/IndexedFrame.h"

namespace duomaze {

// The 16-colour table of the 640x480 mode (entries 16 to 255 black).
[[nodiscard]] const Palette& defaultPalette16();
// The standard VGA 256-colour palette: the 16 colours, 16 greys, nine 24-hue wheels of three
// intensities and three saturations, then 8 black entries.
[[nodiscard]] const Palette& defaultVgaPalette256();

}  // namespace duomaze
