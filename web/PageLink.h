#pragma once

#include <string>
#include <string_view>

#include "hosts/web/PageSocket.h"
#include "net/OnlineClient.h"
#include "net/RoomInUrl.h"

namespace duomaze {

// The page's connection to the server for an OnlineClient, and the client's clock. The page has
// one thread: whatever the browser reported about the socket reaches the client while the game
// waits for the client (waitUntil), never from the browser's callbacks, so the game and the
// client's reports never interleave.
class PageLink final : public LinkTransport, public ClientClock {
 public:
  explicit PageLink(std::string url) : url_(url), socket_(std::move(url)) {}

  // The client the reports go to; then the first connection opens.
  void start(OnlineClient& client);

  void send(std::string message) override { socket_.send(message); }
  void reconnect() override { socket_.open(); }
  void nameRoom(std::string_view roomCode) override {
    socket_.useUrl(urlNamingRoom(url_, roomCode));
  }

  TimePoint now() override { return std::chrono::steady_clock::now(); }
  // The client's lock is let go while the page lives on, until the socket reports or the
  // deadline; the reports then go to the client before the lock is taken again.
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 TimePoint deadline) override;

 private:
  void deliver();

  // The server's socket as the page named it, before any room.
  std::string url_;
  PageSocket socket_;
  OnlineClient* client_ = nullptr;
};

}  // namespace duomaze
