/*
 * Registers the online command-line options and then checks them as a whole. addOnlineOptions
 * binds --server, --create and --join into an OnlineArguments. After parsing, parseOnline uses
 * those values, together with whether --speed and --level were given, to return no online play, an
 * OnlinePlay, or a one-line complaint. The checks run in a fixed order, so only the first problem
 * found is reported.
 */
#include "replay/OnlineOptions.h"

#include <CLI/CLI.hpp>
#include <optional>

#include "net/Protocol.h"

namespace duomaze {

void addOnlineOptions(CLI::App& app, OnlineArguments& online) {
  app.add_option("--server", online.server,
                 "play one seat of an online room on this server (ws://HOST:PORT/, wss://...)");
  app.add_flag("--create", online.create,
               "with --server: create a room as player 1 and write 'room CODE' on standard "
               "error");
  app.add_option("--join", online.join, "with --server: join the room CODE as player 2");
}

std::variant<std::monostate, OnlinePlay, std::string> parseOnline(const OnlineArguments& given,
                                                                  bool speedGiven,
                                                                  bool levelGiven) {
  if (given.server.empty()) {
    if (given.create || !given.join.empty()) {
      return std::string("--create and --join need --server URL");
    }
    return std::monostate{};
  }
  // The two sides are equal when both or neither were given: --create with --join gives true ==
  // true, and neither gives false == false, so either case is refused.
  if (given.create == !given.join.empty()) {
    return std::string("--server needs one of --create and --join CODE");
  }
  std::string why;
  const std::optional<ServerUrl> url = parseServerUrl(given.server, &why);
  if (!url) {
    return "--server " + given.server + ": " + why;
  }
  OnlinePlay online{*url, given.create, {}};
  if (!given.create) {
    // The room code is stored in its normalized form, not as it was typed.
    const std::optional<std::string> code = normalizeRoomCode(given.join);
    if (!code) {
      return "--join " + given.join + ": a room code is 8 characters, XXXX-XXXX";
    }
    online.roomCode = *code;
    // The room's creator types the speed; the joiner's prompt shows it.
    if (speedGiven) {
      return std::string("--speed: the room's creator types the speed, not the one who joins");
    }
  }
  // Both ends must play the same levels from the same start.
  if (levelGiven) {
    return std::string("--level: an online game starts at the first level");
  }
  return online;
}

}  // namespace duomaze
