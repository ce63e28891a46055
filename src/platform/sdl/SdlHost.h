#pragma once

#include <memory>
#include <stdexcept>

#include "platform/Host.h"

namespace duomaze {

// The window system failed: there is no display to open the window on, or an SDL call failed.
// The game cannot go on; the program reports it and ends with a failure status.
class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The desktop host: the help line and the prompt on the terminal the program was started
// from, the graphics modes in a window that opens at the first switch to one.
[[nodiscard]] std::unique_ptr<Host> makeSdlHost();

}  // namespace duomaze
