#pragma once

#include <string>
#include <variant>

#include "replay/ReplayOptions.h"

namespace CLI {
class App;
}  // namespace CLI

namespace duomaze {

// --server, --create and --join as given.
struct OnlineArguments {
  std::string server;
  bool create = false;
  std::string join;
};

void addOnlineOptions(CLI::App& app, OnlineArguments& online);

// The online seat the arguments ask for, nothing when they ask for none, or one line saying
// what does not fit: a URL that names no server, both or neither of --create and --join, a
// code that cannot be one, --speed for the one who joins (the creator types it), --level.
[[nodiscard]] std::variant<std::monostate, OnlinePlay, std::string> parseOnline(
    const OnlineArguments& given, bool speedGiven, bool levelGiven);

}  // namespace duomaze
