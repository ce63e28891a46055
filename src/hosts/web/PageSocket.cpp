#include "hosts/web/PageSocket.h"

#include <emscripten.h>
#include <emscripten/websocket.h>

#include <algorithm>

// The wait: a promise that the next report, or a timer, resolves. The bodies are JavaScript,
// which clang-format would take for C++.
// NOLINTBEGIN
// clang-format off
EM_ASYNC_JS(void, duomazeSocketWait, (double milliseconds), {
  await new Promise(function (resolve) {
    const timer = setTimeout(resolve, milliseconds);
    Module.duomazeSocketWake = function () {
      clearTimeout(timer);
      resolve();
    };
  });
  Module.duomazeSocketWake = null;
});
EM_JS(void, duomazeSocketWake, (), {
  if (Module.duomazeSocketWake) {
    Module.duomazeSocketWake();
  }
});
// The page may go at any moment between two steps of the game; only the browser's own handler
// still runs then. It says the last words on the socket they were given for, if still open.
EM_JS(void, duomazeSocketFarewell, (int socket, const char* message), {
  Module.duomazeSocketFarewell = socket > 0 ? { socket: socket, text: UTF8ToString(message) } : null;
  if (Module.duomazeSocketFarewellHeard || typeof addEventListener !== "function") {
    return;
  }
  Module.duomazeSocketFarewellHeard = true;
  addEventListener("pagehide", function () {
    const farewell = Module.duomazeSocketFarewell;
    const open = farewell ? WS.sockets[farewell.socket] : null;
    if (open && open.readyState === 1) {
      open.send(farewell.text);
    }
    Module.duomazeSocketFarewell = null;
  });
});
// clang-format on
// NOLINTEND

namespace duomaze {

namespace {

constexpr unsigned short kOpen = 1;
constexpr unsigned short kNormalClose = 1000;
// Longer waits are cut into pieces of this length: the caller checks its deadline again.
constexpr std::chrono::milliseconds kLongestWait{60'000};

PageSocket& of(void* user) {
  return *static_cast<PageSocket*>(user);
}

EM_BOOL opened(int /*type*/, const EmscriptenWebSocketOpenEvent* /*event*/, void* user) {
  of(user).report({SocketEvent::Kind::Opened, {}});
  return EM_TRUE;
}

EM_BOOL arrived(int /*type*/, const EmscriptenWebSocketMessageEvent* event, void* user) {
  // A text message comes with its terminating zero counted.
  std::size_t length = event->numBytes;
  if (event->isText != 0 && length > 0) {
    --length;
  }
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the browser hands over bytes.
  of(user).report({SocketEvent::Kind::Message,
                   std::string(reinterpret_cast<const char*>(event->data), length)});
  return EM_TRUE;
}

EM_BOOL closed(int /*type*/, const EmscriptenWebSocketCloseEvent* event, void* user) {
  std::string why = "the connection closed (" + std::to_string(event->code);
  if (event->reason[0] != '\0') {
    why += ": " + std::string(event->reason);
  }
  of(user).report({SocketEvent::Kind::Lost, why + ")"});
  return EM_TRUE;
}

// A browser follows an error with the close, which then goes unreported (the socket is deleted on
// the first report); node's WebSocket reports a failed connection by the error alone.
EM_BOOL failed(int /*type*/, const EmscriptenWebSocketErrorEvent* /*event*/, void* user) {
  of(user).report({SocketEvent::Kind::Lost, "the connection failed"});
  return EM_TRUE;
}

}  // namespace

PageSocket::PageSocket(std::string url) : url_(std::move(url)) {}

PageSocket::~PageSocket() {
  closeSocket();
}

void PageSocket::open() {
  if (socket_ > 0) {
    return;
  }
  EmscriptenWebSocketCreateAttributes attributes{};
  attributes.url = url_.c_str();
  attributes.protocols = "duomaze.1";
  attributes.createOnMainThread = EM_TRUE;
  const int socket = emscripten_websocket_new(&attributes);
  if (socket <= 0) {
    report({SocketEvent::Kind::Lost, "this browser cannot open a WebSocket to " + url_});
    return;
  }
  socket_ = socket;
  emscripten_websocket_set_onopen_callback(socket_, this, opened);
  emscripten_websocket_set_onmessage_callback(socket_, this, arrived);
  emscripten_websocket_set_onclose_callback(socket_, this, closed);
  emscripten_websocket_set_onerror_callback(socket_, this, failed);
  if (!farewell_.empty()) {
    duomazeSocketFarewell(socket_, farewell_.c_str());
  }
}

void PageSocket::sendWhenPageGoes(std::string message) {
  farewell_ = std::move(message);
  if (socket_ > 0) {
    duomazeSocketFarewell(farewell_.empty() ? 0 : socket_, farewell_.c_str());
  }
}

void PageSocket::send(std::string_view message) {
  unsigned short state = 0;
  if (socket_ <= 0 ||
      emscripten_websocket_get_ready_state(socket_, &state) != EMSCRIPTEN_RESULT_SUCCESS ||
      state != kOpen) {
    return;
  }
  const std::string text(message);
  emscripten_websocket_send_utf8_text(socket_, text.c_str());
}

void PageSocket::waitForEvent(TimePoint deadline) {
  if (!events_.empty()) {
    return;
  }
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) {
    return;
  }
  duomazeSocketWait(static_cast<double>(std::min(left, kLongestWait).count()));
}

std::optional<SocketEvent> PageSocket::takeEvent() {
  if (events_.empty()) {
    return std::nullopt;
  }
  SocketEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void PageSocket::report(SocketEvent event) {
  if (event.kind == SocketEvent::Kind::Lost) {
    // The socket is done with; the next open() makes a new one.
    closeSocket();
  }
  events_.push_back(std::move(event));
  duomazeSocketWake();
}

void PageSocket::closeSocket() {
  if (socket_ <= 0) {
    return;
  }
  duomazeSocketFarewell(0, "");
  // Deleting the handle drops its callbacks too, so that the close reports nothing.
  emscripten_websocket_close(socket_, kNormalClose, nullptr);
  emscripten_websocket_delete(socket_);
  socket_ = 0;
}

}  // namespace duomaze
