#pragma once

#include <string>

#include "picture/PcxReader.h"
#include "screen/Services.h"

namespace duomaze {

// Switches to the 320x200, 256-colour mode and draws the named PCX picture. A missing picture,
// or one that fails the picture checks, leaves the screen blank.
void showPicture(Services& services, PcxDecoderState& decoder, const std::string& fileName);

// Upper-cases the name, appends ".PCX" when absent, and draws the picture from channel 1:
// palette first, then the run-length encoded pixels of its window.
void drawPcx(Services& services, PcxDecoderState& decoder, std::string& fileName);

}  // namespace duomaze
