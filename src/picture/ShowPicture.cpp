/*
 * Sets the 256-colour mode, then draws from a copy of the name, since drawPcx rewrites the name it
 * is given.
 */
#include "picture/ShowPicture.h"

#include "screen/Graphics.h"

namespace duomaze {

void showPicture(Services& services, PcxDecoderState& decoder, const std::string& fileName) {
  std::string name = fileName;
  setScreenMode(services, ScreenMode::Mode320x200x256);
  drawPcx(services, decoder, name);
}

}  // namespace duomaze
