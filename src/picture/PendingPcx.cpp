// Temporary: the PCX decoder is being written on its own branch.
#include "picture/ShowPicture.h"

namespace duomaze {
void drawPcx(Services&, std::string&) {}
}  // namespace duomaze
