#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/shared/ProgramHost.h"
#include "hosts/terminal/TerminalPainter.h"

namespace duomaze {

struct TerminalHostOptions {
  // Lines typed at the prompt before the player types anything, echoed as if typed.
  std::vector<std::string> typedAhead;
  ColourDepth depth = ColourDepth::TrueColour;
};

// The game in the terminal it was started from: the start-up prompt as the terminal's own text;
// from the first graphics mode on, the terminal raw on its alternate screen, each frame drawn in
// half blocks (TerminalLayout.h), keys read from its escape sequences (KeyDecoder.h), pacing at
// 100 ns a counting step as in the window. After the program end it keeps the closing picture
// until a key. Ctrl+C, and a terminal that goes away, end the program as the window's close
// button does. The terminal comes back as it was however the program ends.
[[nodiscard]] std::unique_ptr<ProgramHost> makeTerminalHost(TerminalHostOptions options);

}  // namespace duomaze
