#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/OnlineClient.h"
#include "transport/ServerUrl.h"

namespace duomaze {

// The libwebsockets side, which only WebSocketClient.cpp sees.
class WebSocketService;

// What a connection reports, on the transport's own thread.
struct LinkEvents {
  std::function<void()> opened;
  std::function<void(std::string_view message)> message;
  std::function<void(std::string_view why)> lost;
};

// The events of a connection handed to an online client.
[[nodiscard]] inline LinkEvents eventsFor(OnlineClient& client) {
  return {
      .opened = [&client] { client.linkOpened(); },
      .message = [&client](std::string_view message) { client.messageArrived(message); },
      .lost = [&client](std::string_view why) { client.linkLost(why); },
  };
}

// A WebSocket connection to the game server (subprotocol duomaze.1), run by libwebsockets on a
// thread of its own. Text messages go out in order, whole messages come in, and the link's
// opening and loss are reported. wss:// checks the server's certificate against the system's
// certificate store (SSL_CERT_FILE names another file).
class WebSocketClient final : public LinkTransport {
 public:
  explicit WebSocketClient(ServerUrl url);
  // Closes the connection and stops the thread, waiting for it.
  ~WebSocketClient() override;
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Starts the thread and opens the first connection; events go to `events` from now on, and
  // never after the destructor returned. Once only.
  void start(LinkEvents events);

  // Closes the connection and stops the thread, waiting for it; no event comes after it
  // returned. Whoever owns the client the events go to calls it before the client goes.
  void stop();

  void send(std::string message) override;
  // Opens a new connection when none is open or opening; while one is, nothing happens.
  void reconnect() override;
  // Later connections carry room=CODE in their URL's query.
  void nameRoom(std::string_view roomCode) override;

 private:
  std::unique_ptr<WebSocketService> service_;
};

}  // namespace duomaze
