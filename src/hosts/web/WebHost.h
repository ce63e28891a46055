#pragma once

#include <memory>

#include "host/Host.h"

namespace duomaze {

// The browser host: the start-up console as a text screen and the graphics modes, both drawn
// into the page's canvas; keys from the page's keyboard events; delays slept through Asyncify,
// so that the page stays alive while the game waits.
class WebHost : public Host {
 public:
  // Shows the screen the program ended on for good and tells the page the game is over.
  virtual void showEnd() = 0;
};

[[nodiscard]] std::unique_ptr<WebHost> makeWebHost();

}  // namespace duomaze
