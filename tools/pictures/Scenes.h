#pragma once

#include "screen/Services.h"

namespace duomaze::pictures {

// The closing pictures of the game, drawn with the screen services in the 320x200, 256-colour
// mode. Text rows 1 and 2 (pixel rows 0 to 15) are left dark at the top left, where the game
// prints its two closing lines in entry 2 on cells of entry 0; both scenes make entry 2 bright.
void drawLostScene(Services& services);
void drawVictoryScene(Services& services);

}  // namespace duomaze::pictures
