#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace duomaze {

// A host the duomaze program plays on (the window, the terminal): beyond the seam, what the
// program asks of it around the game.
class ProgramHost : public Host {
 public:
  // The lines typed at the console so far, in code page 437.
  [[nodiscard]] virtual const std::vector<std::string>& typedLines() const = 0;
  // The speed the game took: the last line typed before the game first showed its graphics.
  [[nodiscard]] virtual std::optional<std::string> speedTaken() const = 0;
  // A level began from the named file (UTF-8): a title may say which.
  virtual void levelStarted(std::string_view levelFile) = 0;
  // Words about the session around the game (UTF-8) that every title carries after the
  // program's name from now on: an online room and the seat.
  virtual void nameSession(std::string_view utf8) = 0;
  // Enter ended the closing screen, which offered a new game: the program runs again on the
  // same host, from the prompt.
  [[nodiscard]] virtual bool playAgainAsked() const = 0;
};

}  // namespace duomaze
