#pragma once

#include <string>

#include "net/ServerLimits.h"

namespace CLI {
class App;
}

namespace duomaze {

// The command-line options of the limits, each writing its field of `limits`, which must
// outlive the parse.
void addLimitOptions(CLI::App& app, ServerLimits& limits);
// What is wrong with the limits as a whole, in one line; empty when nothing.
[[nodiscard]] std::string limitsProblem(const ServerLimits& limits);

}  // namespace duomaze
