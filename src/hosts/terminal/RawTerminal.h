#pragma once

#include <termios.h>

namespace duomaze {

// The terminal in the state the game plays in, for as long as this lives: raw input (no echo,
// no line editing, no signals from Ctrl+C; every key at once), output that never blocks, the
// alternate screen with the cursor hidden. Everything comes back as it was when it ends,
// whichever way the program leaves.
class RawTerminal {
 public:
  RawTerminal(int input, int output);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int input_;
  int output_;
  termios saved_{};
  bool modeSet_ = false;
  int savedFlags_ = -1;
};

}  // namespace duomaze
