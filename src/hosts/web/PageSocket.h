#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace duomaze {

// What the page's socket reports, in the order it happened.
struct SocketEvent {
  enum class Kind { Opened, Message, Lost };
  Kind kind = Kind::Message;
  // The message, or why the link was lost.
  std::string text;
};

// A WebSocket of the page (subprotocol duomaze.1), through the browser's own sockets. The
// browser reports on its event loop, between two steps of the game: its callbacks only queue
// what they report and wake a wait, they never run the game. The game takes the reports when it
// waits (waitForEvent), which lets the page live meanwhile (Asyncify).
class PageSocket {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // ws:// or wss:// with the path, checked by the page; nothing opens before open().
  explicit PageSocket(std::string url);
  ~PageSocket();
  PageSocket(const PageSocket&) = delete;
  PageSocket& operator=(const PageSocket&) = delete;

  // Opens a connection when none is open or opening; its opening or loss is reported.
  void open();
  // The URL of the connections opened from now on.
  void useUrl(std::string url) { url_ = std::move(url); }
  // One text message, when the connection is open; else it is dropped.
  void send(std::string_view message);
  // A text message the browser sends on the open connection as the page goes (the tab closes,
  // the page navigates away), when the game cannot say it any more: it is stopped with the page.
  void sendWhenPageGoes(std::string message);
  // Returns when a report is queued, or at the deadline; the page draws and takes keys meanwhile.
  void waitForEvent(TimePoint deadline);
  [[nodiscard]] std::optional<SocketEvent> takeEvent();

  // The browser's side: queues a report and wakes a wait.
  void report(SocketEvent event);

 private:
  void closeSocket();

  std::string url_;
  // Said as the page goes; empty for nothing.
  std::string farewell_;
  // The browser's handle of the socket; 0 while there is none.
  int socket_ = 0;
  std::deque<SocketEvent> events_;
};

}  // namespace duomaze
