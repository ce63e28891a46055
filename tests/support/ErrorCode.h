#pragma once

#include "screen/RuntimeError.h"

namespace duomaze::testing_support {

// The code of the run-time error an action stops with, or 0 when it returns.
template <typename F>
int errorCodeOf(F&& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace duomaze::testing_support
