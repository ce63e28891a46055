#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/Lobby.h"

namespace duomaze {

// What the lobby and its rooms hand to the transport, in the order they decided it, with the
// connections already told to close: their later messages are no longer read.
struct Outbox {
  std::vector<ServerAction> actions;
  std::vector<std::string> log;
  std::set<ConnectionId> closing;
  // Kept across every room, ended ones too.
  std::uint64_t passesClosed = 0;
  std::uint64_t pressesFiled = 0;

  void send(ConnectionId connection, std::string text) {
    ServerAction action;
    action.kind = ServerAction::Kind::Send;
    action.connection = connection;
    action.text = std::move(text);
    actions.push_back(std::move(action));
  }
  // `why` is set when the connection broke the protocol.
  void close(ConnectionId connection, std::string why = {}) {
    ServerAction action;
    action.kind = ServerAction::Kind::Close;
    action.connection = connection;
    action.breach = !why.empty();
    action.text = std::move(why);
    actions.push_back(std::move(action));
    closing.insert(connection);
  }
  void note(std::string line) { log.push_back(std::move(line)); }
};

}  // namespace duomaze
