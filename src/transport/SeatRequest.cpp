#include "transport/SeatRequest.h"

#include <optional>

#include "net/Protocol.h"

namespace duomaze {

std::variant<std::monostate, SeatRequest, std::string> parseSeatRequest(
    const SeatArguments& given) {
  if (given.server.empty()) {
    if (given.create || !given.join.empty()) {
      return std::string("--create and --join need --server URL");
    }
    return std::monostate{};
  }
  if (given.create == !given.join.empty()) {
    return std::string("--server needs one of --create and --join CODE");
  }
  std::string why;
  const std::optional<ServerUrl> url = parseServerUrl(given.server, &why);
  if (!url) {
    return "--server " + given.server + ": " + why;
  }
  SeatRequest seat{*url, given.create, {}};
  if (!given.create) {
    const std::optional<std::string> code = normalizeRoomCode(given.join);
    if (!code) {
      return "--join " + given.join + ": a room code is 8 characters, XXXX-XXXX";
    }
    seat.roomCode = *code;
    // The room's creator types the speed; the joiner's prompt shows it.
    if (given.speedGiven) {
      return std::string("--speed: the room's creator types the speed, not the one who joins");
    }
  }
  // Both ends must play the same levels from the same start.
  if (given.levelGiven) {
    return std::string("--level: an online game starts at the first level");
  }
  return seat;
}

}  // namespace duomaze
