#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "transport/ServerUrl.h"

namespace duomaze {

// One seat of an online room, or a watcher of one, as a client's command line asks for it.
struct SeatRequest {
  ServerUrl server;
  // Create a room (player 1), else join `roomCode` (player 2).
  bool create = true;
  // With join or watch: the 8 characters of the code, in capitals.
  std::string roomCode;
  // Watch `roomCode` without a seat: the game follows the room, nothing goes to it.
  bool watch = false;
};

// --server, --create and --join as given, and whether --speed and --level were.
struct SeatArguments {
  std::string server;
  bool create = false;
  std::string join;
  std::string watch;
  bool speedGiven = false;
  bool levelGiven = false;
};

// The seat the arguments ask for, nothing when they ask for none, or one line saying what does
// not fit: --create, --join or --watch without --server, not exactly one of them with it, a URL
// that names no server, a code that cannot be one, --speed for the one who joins or watches
// (the creator types it), --level (both ends start at the first level).
[[nodiscard]] std::variant<std::monostate, SeatRequest, std::string> parseSeatRequest(
    const SeatArguments& given);

}  // namespace duomaze
