#pragma once

#include <memory>

#include "host/Host.h"

namespace duomaze {

// The browser host: the start-up console as a text screen and the graphics modes, both drawn
// into the page's canvas; keys from the page's keyboard events; delays slept through Asyncify,
// so that the page stays alive while the game waits, and the game held after a delay while the
// page is out of sight. After the program end the page shows its closing screen for good and
// learns that the game is over.
[[nodiscard]] std::unique_ptr<Host> makeWebHost();

}  // namespace duomaze
