#pragma once

#include "host/IndexedFrame.h"
#include "screen/Services.h"

namespace duomaze::icon {

// A corner of a maze as the game draws it: wall tiles above and to the left, player 1 in the
// corner, player 2 below, a bonus item and an exit beside them. Drawn with the game's own tiles and
// figures on the 640x480 screen.
void drawIconScene(Services& services);

// The square of the scene an icon of `size` pixels shows, enlarged by a whole factor so that
// every screen pixel stays a crisp square; small icons show less of the scene, so the figure
// stays legible.
[[nodiscard]] IndexedFrame iconFrame(const IndexedFrame& scene, int size);

}  // namespace duomaze::icon
