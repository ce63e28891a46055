#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ListenAddress.h"
#include "StatusAccess.h"

namespace duomaze {

class Lobby;

struct WebSocketServerSettings {
  ListenAddress listen;
  // Files served at every path but the games' (the page).
  std::optional<std::filesystem::path> web;
  // Both or neither: TLS on the listening port.
  std::optional<std::filesystem::path> tlsCert;
  std::optional<std::filesystem::path> tlsKey;
  // Who may read /status and /metrics besides loopback peers.
  std::vector<AddressRange> statusFrom;
};

// One line for the operator, without its line end.
using ServerLog = std::function<void(std::string_view line)>;

// The lobby's transport: one thread, one libwebsockets context. It feeds the lobby each
// WebSocket connection's opening, messages and closing at the path and subprotocol of the
// protocol, with the steady clock's time and the connection's address (the client a trusted
// proxy names, or the peer), and carries out what the lobby asks: messages, closes and one
// timer per room aimed at its absolute deadline. Upgrades at another path or without the
// subprotocol get an HTTP refusal and a log line. It serves the files of the web folder on the
// same port, /status and /metrics to the peers allowed, and ends on SIGTERM or SIGINT.
class WebSocketServer {
 public:
  WebSocketServer(WebSocketServerSettings settings, Lobby& lobby, ServerLog log);
  ~WebSocketServer();
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;
  WebSocketServer(WebSocketServer&&) = delete;
  WebSocketServer& operator=(WebSocketServer&&) = delete;

  // Takes SIGTERM and SIGINT over from their default and opens the listening socket. The port
  // it listens on, or nullopt with `why` in one line.
  [[nodiscard]] std::optional<std::uint16_t> listen(std::string* why);
  // Serves until SIGTERM or SIGINT; then stops the lobby, lets its last messages go out (for a
  // second at most) and returns.
  void run();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace duomaze
