#pragma once

#include "screen/RuntimeError.h"
#include "screen/Services.h"

namespace duomaze {

// Thrown by endProgram: the program's entry catches it and returns the exit status.
struct ProgramEnd {
  int exitStatus = 0;
};

// Closes every file, puts the display back into the start-up mode if the program changed it,
// and ends the program with status 0. Does not return.
[[noreturn]] void endProgram(Services& services);

// The run-time error path: the message and its location on the current screen and on
// standard error, a key wait unless the console is redirected, then the program end.
[[noreturn]] void reportRuntimeError(Services& services, const RuntimeError& error);

}  // namespace duomaze
