/*
 * Checks the online options of a command line and turns them into a seat request, or into the
 * first problem found as one line of text. --server must come with exactly one of --create, --join
 * and --watch; with neither --server nor any of them, the result is monostate, a game with no
 * server. A join or watch code is normalized, and --speed from a joiner or watcher and --level
 * from anyone are refused.
 */
#include "transport/SeatRequest.h"

#include <optional>

#include "net/Protocol.h"

namespace duomaze {

std::variant<std::monostate, SeatRequest, std::string> parseSeatRequest(
    const SeatArguments& given) {
  // --create together with --join counts 2 and is refused below.
  const int asked =
      (given.create ? 1 : 0) + (given.join.empty() ? 0 : 1) + (given.watch.empty() ? 0 : 1);
  if (given.server.empty()) {
    if (asked > 0) {
      return std::string("--create, --join and --watch need --server URL");
    }
    return std::monostate{};
  }
  if (asked != 1) {
    return std::string("--server needs one of --create, --join CODE and --watch CODE");
  }
  std::string why;
  const std::optional<ServerUrl> url = parseServerUrl(given.server, &why);
  if (!url) {
    return "--server " + given.server + ": " + why;
  }
  SeatRequest seat{*url, given.create, {}, !given.watch.empty()};
  if (!given.create) {
    const std::string& typed = seat.watch ? given.watch : given.join;
    const std::string option = seat.watch ? "--watch " : "--join ";
    const std::optional<std::string> code = normalizeRoomCode(typed);
    if (!code) {
      return option + typed + ": a room code is 8 characters, XXXX-XXXX";
    }
    seat.roomCode = *code;
    // The room's creator types the speed; the joiner's prompt shows it.
    if (given.speedGiven) {
      return std::string("--speed: the room's creator types the speed, not the one who ") +
             (seat.watch ? "watches" : "joins");
    }
  }
  // Both ends must play the same levels from the same start.
  if (given.levelGiven) {
    return std::string("--level: an online game starts at the first level");
  }
  return seat;
}

}  // namespace duomaze
