#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "hosts/shared/ProgramHost.h"
#include "input/KeyBindings.h"
#include "input/KeyTranslator.h"

namespace duomaze {

// The window system failed: there is no display to open the window on, or an SDL call failed.
// The game cannot go on; the program reports it and ends with a failure status.
class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the start-up console is: the text screen in the window, or the terminal the program
// was started from.
enum class ConsolePlace { Window, Terminal };

struct SdlHostOptions {
  ConsolePlace console = ConsolePlace::Window;
  bool fullScreen = false;
  // Lines typed at the console before the player types anything, echoed as if typed.
  std::vector<std::string> typedAhead;
  // The keys of play; the prompt takes typed text whatever they are. Without bindings every key
  // gives the key string of its own, in play too.
  std::optional<KeyBindings> keys;
  // The key that pauses the game in play.
  KeyCode pauseKey = usageKey(usb::kPause);
  // What the window's typing line suggests at the speed prompt (nothing: no suggestion); the
  // game reads only what the player leaves on the line.
  std::optional<std::string> suggestedSpeed;
  // Complaints found before the window opened (keys.conf's), shown in its title for a while.
  std::vector<std::string> notices;
  // The closing screen offers a new game on Enter.
  bool offerPlayAgain = false;
  // The picture only at whole multiples of its size, instead of filling the window.
  bool integerScale = false;
  // The pause key and the loss of the keyboard hold the game between passes. Not in an online
  // game, whose pass clock is the server's: see app/OnlinePlay.cpp.
  bool pauseAllowed = true;
  // Online: every move a key or a pad gives is this player's (0 or 1), so that each player
  // plays with whichever of the keys they like.
  std::optional<int> onlyPlayer;
};

// The desktop host: one window for the text screen and the graphics modes (or the terminal
// for the console, and a window that opens at the first graphics mode). After the program end
// it keeps the closing screen until a key, a mouse click or the close button; at once when the
// window is gone or was closed. Offered, Enter there asks for a new game.
class SdlHost : public ProgramHost {};

// With the console in the window, the window opens here; throws DisplayError when it cannot.
[[nodiscard]] std::unique_ptr<SdlHost> makeSdlHost(SdlHostOptions options = {});

}  // namespace duomaze
