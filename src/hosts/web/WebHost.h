#pragma once

#include <memory>
#include <optional>

#include "host/Host.h"

namespace duomaze {

// The browser host: the start-up console as a text screen and the graphics modes, both drawn
// into the page's canvas; keys from the page's keyboard events; delays slept through Asyncify,
// so that the page stays alive while the game waits, and the game held after a delay while the
// page is out of sight; a status line of the session (an online room) beside the picture. After
// the program end the page shows its closing screen for good and
// learns that the game is over.
struct WebHostOptions {
  // Online, each end plays one player with whichever keys it likes: 0 for player 1, 1 for
  // player 2. Unset at one keyboard.
  std::optional<int> onlyPlayer;
  // Whether the game holds while the page is out of sight. Online the pass clock is the
  // server's: a hold here would only let this end fall behind until the room paused for both.
  bool pauseWhenHidden = true;
};

[[nodiscard]] std::unique_ptr<Host> makeWebHost(WebHostOptions options = {});

}  // namespace duomaze
