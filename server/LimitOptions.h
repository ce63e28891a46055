#pragma once

#include "net/ServerLimits.h"

namespace CLI {
class App;
}

namespace duomaze {

// The command-line options of the limits, each writing its field of `limits`, which must
// outlive the parse.
void addLimitOptions(CLI::App& app, ServerLimits& limits);

}  // namespace duomaze
