#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerLimits.h"

namespace duomaze {

using ServerClock = std::chrono::steady_clock;
using ServerTime = ServerClock::time_point;
// A connection as the server's transport numbers them; never reused while the server runs.
using ConnectionId = std::uint64_t;

// What the lobby asks the transport to do, in order.
struct ServerAction {
  enum class Kind {
    Send,      // send `text` to `connection` as one text message
    Close,     // close `connection` (after what was sent to it before)
    Schedule,  // call roomDue(room) at `when`, replacing the room's earlier timer
    Cancel,    // the room needs no timer any more
  };
  Kind kind = Kind::Send;
  ConnectionId connection = 0;
  // Send: the message. Close: empty, or how the connection broke the protocol.
  std::string text;
  // Close: the connection broke the protocol (WebSocket status 1008, policy violation); else a
  // normal close after `over` or `refused`.
  bool breach = false;
  std::string room;
  ServerTime when{};
};

// Where the key log of a room goes: the server writes CODE.keys into --record-dir. Every call
// gives whole lines with their line ends; flush() comes at every pass close, finish() once.
class KeyLogFile {
 public:
  virtual ~KeyLogFile() = default;
  virtual void write(std::string_view lines) = 0;
  virtual void flush() = 0;
  virtual void finish() = 0;
};

// What the lobby has seen since it began, for the operator's status page and metrics.
struct LobbyStatistics {
  std::size_t rooms = 0;
  // Connections that hold a seat.
  std::size_t players = 0;
  // Connections that watch a room.
  std::size_t watchers = 0;
  std::uint64_t passesClosed = 0;
  std::uint64_t pressesFiled = 0;
  // Refusals by kind: the refusal's words with the room code and the numbers taken out
  // ("room CODE is full", "protocol version N, this server speaks N").
  std::map<std::string, std::uint64_t> refusals;
};

struct LobbySettings {
  // 16 bytes from the system's random source, for codes and tokens.
  std::function<std::array<std::uint8_t, 16>()> randomBytes;
  // Opens the key log of a new room; nullptr when no log is kept.
  std::function<std::unique_ptr<KeyLogFile>(std::string_view roomCode)> openKeyLog;
  // What strangers are granted: connections, rooms, message rates, waiting times.
  ServerLimits limits;
  // Leads every room code this server gives (isRoomCodePrefix): the server's name behind a
  // proxy that routes joins by it. Empty for a server alone.
  std::string codePrefix{};
};

// Every room of a server: seats, the pass clocks, the filing of presses, the comparison of the
// state hashes, pauses and the key logs. No sockets and no clock of its own: the transport
// tells it what happened and when, and carries out the actions it asks for.
class Lobby {
 public:
  explicit Lobby(LobbySettings settings);
  ~Lobby();
  Lobby(const Lobby&) = delete;
  Lobby& operator=(const Lobby&) = delete;

  void opened(ConnectionId connection, std::string_view peerAddress, ServerTime now);
  // One whole WebSocket message; binary ones break the protocol.
  void received(ConnectionId connection, std::string_view message, bool binary, ServerTime now);
  void closed(ConnectionId connection, ServerTime now);
  // The connection's time to say hello (limits.helloWithin after it opened) is up: refused if
  // it has not.
  void helloDue(ConnectionId connection, ServerTime now);
  // A room's timer went off.
  void roomDue(std::string_view room, ServerTime now);
  // The server stops: every room ends and its key log is finished.
  void stop(ServerTime now);

  // The actions since the last call, oldest first.
  [[nodiscard]] std::vector<ServerAction> takeActions();
  // One line per room event (created, joined, started, paused, resumed, ended, a connection
  // dropped for breaking the protocol), without line ends, for standard error.
  [[nodiscard]] std::vector<std::string> takeLogLines();

  [[nodiscard]] std::size_t roomCount() const;
  [[nodiscard]] const ServerLimits& limits() const;
  [[nodiscard]] LobbyStatistics statistics() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace duomaze
