#include "transport/WebSocketClient.h"

#include <libwebsockets.h>
#include <openssl/x509.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "net/Protocol.h"
#include "net/RoomInUrl.h"

namespace duomaze {

namespace {

// The server's messages are at most 128 bytes; anything much larger is not the game's server.
constexpr std::size_t kMaxIncomingBytes = 4096;
// How long stopping waits for the server to answer the closing handshake before it lets the
// connection go without it.
constexpr std::chrono::milliseconds kCloseWait{1000};
// A client has one connection at a time; libwebsockets needs a few more descriptors of its own.
constexpr unsigned kDescriptorLimit = 16;

int serviceCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len);

// The certificates a wss:// server is checked against: the system's store, as OpenSSL finds it.
std::string certificateFile() {
  if (const char* named = std::getenv(X509_get_default_cert_file_env());
      named != nullptr && *named != '\0') {
    return named;
  }
  return X509_get_default_cert_file();
}

std::string textOf(const void* in, std::size_t len) {
  if (in == nullptr) {
    return {};
  }
  const char* text = static_cast<const char*>(in);
  return len > 0 ? std::string(text, len) : std::string(text);
}

}  // namespace

// Everything here except the queue, the wishes and the flags under `mutex` belongs to the
// service thread.
class WebSocketService {
 public:
  explicit WebSocketService(ServerUrl url) : url_(std::move(url)), host_(hostHeader(url_)) {}

  void start(LinkEvents events);
  void stop();
  void send(std::string message);
  void reconnect();
  void nameRoom(std::string_view roomCode);

  // The service thread, from libwebsockets' callback.
  void wokenUp();
  void established(lws* wsi);
  int received(lws* wsi, const void* in, std::size_t len);
  int writeable(lws* wsi);
  void peerClosing(const void* in, std::size_t len);
  void lost(lws* wsi, std::string why);

 private:
  void run();
  void connect();
  // Wakes the service thread, which looks at the queue and the wishes.
  void wake();
  [[nodiscard]] bool silenced() const {
    const std::scoped_lock lock(mutex_);
    return stopping_;
  }

  const ServerUrl url_;
  const std::string host_;
  const std::string caFile_ = certificateFile();
  LinkEvents events_;
  std::array<lws_protocols, 2> protocols_{};
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable finished_;
  lws_context* context_ = nullptr;
  std::deque<std::string> outgoing_;
  bool open_ = false;
  bool connectWanted_ = false;
  // The path of the next connection: the URL's, naming the room once the client knows it.
  std::string pathWanted_ = url_.path;
  bool stopping_ = false;
  // The closing handshake took too long: the thread ends without it.
  bool stopNow_ = false;
  bool done_ = false;

  // The service thread's.
  std::string path_;
  lws* wsi_ = nullptr;
  bool connecting_ = false;
  // The server sent more than a message can be: the connection is closing.
  bool tooLarge_ = false;
  std::string incoming_;
  // Why the server closed the connection, when it said.
  std::string closeReason_;
};

namespace {

int serviceCallback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in,
                    std::size_t len) {
  auto* service = static_cast<WebSocketService*>(lws_context_user(lws_get_context(wsi)));
  switch (reason) {
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
      service->wokenUp();
      break;
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
      service->established(wsi);
      break;
    case LWS_CALLBACK_CLIENT_RECEIVE:
      return service->received(wsi, in, len);
    case LWS_CALLBACK_CLIENT_WRITEABLE:
      return service->writeable(wsi);
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
      service->peerClosing(in, len);
      break;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR: {
      const std::string error = textOf(in, len);
      service->lost(wsi, error.empty() ? "cannot connect" : "cannot connect: " + error);
      break;
    }
    case LWS_CALLBACK_CLIENT_CLOSED:
      service->lost(wsi, "the connection closed");
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

void WebSocketService::start(LinkEvents events) {
  events_ = std::move(events);
  protocols_[0].name = kWebSocketSubprotocol.data();
  protocols_[0].callback = serviceCallback;
  protocols_[0].rx_buffer_size = kMaxMessageBytes * 4;
  lws_set_log_level(LLL_ERR, nullptr);
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = protocols_.data();
  info.gid = -1;
  info.uid = -1;
  info.fd_limit_per_thread = kDescriptorLimit;
  info.user = this;
  if (url_.tls) {
    info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.client_ssl_ca_filepath = caFile_.c_str();
  }
  {
    const std::scoped_lock lock(mutex_);
    context_ = lws_create_context(&info);
    connectWanted_ = true;
  }
  if (context_ == nullptr) {
    events_.lost("the network library could not start");
    return;
  }
  thread_ = std::thread([this] { run(); });
}

void WebSocketService::run() {
  for (;;) {
    {
      const std::scoped_lock lock(mutex_);
      if (stopNow_ || (stopping_ && wsi_ == nullptr)) {
        break;
      }
    }
    if (lws_service(context_, 0) < 0) {
      break;
    }
  }
  {
    const std::scoped_lock lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
}

void WebSocketService::stop() {
  std::unique_lock lock(mutex_);
  if (stopping_ || context_ == nullptr) {
    return;
  }
  stopping_ = true;
  lws_cancel_service(context_);
  if (thread_.joinable()) {
    if (!finished_.wait_for(lock, kCloseWait, [this] { return done_; })) {
      stopNow_ = true;
      lws_cancel_service(context_);
    }
    lock.unlock();
    thread_.join();
    lock.lock();
  }
  // With the thread gone, what the library still reports while it closes reaches nobody.
  lws_context_destroy(context_);
  context_ = nullptr;
}

void WebSocketService::wake() {
  if (context_ != nullptr) {
    lws_cancel_service(context_);
  }
}

void WebSocketService::send(std::string message) {
  const std::scoped_lock lock(mutex_);
  if (!open_ || stopping_) {
    return;
  }
  outgoing_.push_back(std::move(message));
  wake();
}

void WebSocketService::reconnect() {
  const std::scoped_lock lock(mutex_);
  connectWanted_ = true;
  wake();
}

void WebSocketService::nameRoom(std::string_view roomCode) {
  const std::scoped_lock lock(mutex_);
  pathWanted_ = urlNamingRoom(url_.path, roomCode);
}

void WebSocketService::wokenUp() {
  bool connect = false;
  {
    const std::scoped_lock lock(mutex_);
    if (stopping_) {
      if (wsi_ != nullptr) {
        lws_callback_on_writable(wsi_);
      }
      return;
    }
    connect = connectWanted_ && wsi_ == nullptr;
    connectWanted_ = false;
    path_ = pathWanted_;
    if (open_ && !outgoing_.empty()) {
      lws_callback_on_writable(wsi_);
    }
  }
  if (connect) {
    this->connect();
  }
}

void WebSocketService::connect() {
  incoming_.clear();
  closeReason_.clear();
  tooLarge_ = false;
  lws_client_connect_info info{};
  info.context = context_;
  info.address = url_.host.c_str();
  info.port = url_.port;
  info.ssl_connection = url_.tls ? LCCSCF_USE_SSL : 0;
  info.path = path_.c_str();
  info.host = host_.c_str();
  // No Origin: that header is a web page's, and the server lets pages of other sites in only
  // when its operator allows them.
  info.origin = nullptr;
  info.protocol = kWebSocketSubprotocol.data();
  info.local_protocol_name = kWebSocketSubprotocol.data();
  info.ietf_version_or_minus_one = -1;
  connecting_ = true;
  // Not under the lock: a failure found at once is reported through the callback, which takes
  // it.
  lws* const wsi = lws_client_connect_via_info(&info);
  {
    const std::scoped_lock lock(mutex_);
    wsi_ = connecting_ ? wsi : nullptr;
  }
  if (wsi == nullptr && connecting_) {
    connecting_ = false;
    if (!silenced()) {
      events_.lost("cannot connect to " + formatServerUrl(url_));
    }
  }
}

void WebSocketService::established(lws* wsi) {
  {
    const std::scoped_lock lock(mutex_);
    wsi_ = wsi;
    open_ = true;
    outgoing_.clear();
    if (stopping_) {
      // Opened while stopping: closed again at once.
      lws_callback_on_writable(wsi);
    }
  }
  connecting_ = false;
  if (!silenced()) {
    events_.opened();
  }
}

int WebSocketService::received(lws* wsi, const void* in, std::size_t len) {
  if (tooLarge_) {
    return 0;
  }
  if (incoming_.size() + len > kMaxIncomingBytes) {
    // The connection closes from its writeable callback, where libwebsockets sends the reason.
    tooLarge_ = true;
    closeReason_ = "the server sent a message over " + std::to_string(kMaxIncomingBytes) + " bytes";
    incoming_.clear();
    lws_callback_on_writable(wsi);
    return 0;
  }
  incoming_.append(static_cast<const char*>(in), len);
  if (lws_is_final_fragment(wsi) != 0 && lws_remaining_packet_payload(wsi) == 0) {
    const std::string message = std::move(incoming_);
    incoming_.clear();
    if (!silenced()) {
      events_.message(message);
    }
  }
  return 0;
}

int WebSocketService::writeable(lws* wsi) {
  std::string message;
  bool more = false;
  {
    const std::scoped_lock lock(mutex_);
    // Stopping, what was sent before goes out first: the game's last word among it.
    if (tooLarge_ || (stopping_ && outgoing_.empty())) {
      lws_close_reason(wsi,
                       stopping_ ? LWS_CLOSE_STATUS_NORMAL : LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE,
                       nullptr, 0);
      return -1;
    }
    if (outgoing_.empty()) {
      return 0;
    }
    message = std::move(outgoing_.front());
    outgoing_.pop_front();
    more = !outgoing_.empty();
  }
  std::vector<unsigned char> buffer(LWS_PRE + message.size());
  std::memcpy(buffer.data() + LWS_PRE, message.data(), message.size());
  if (lws_write(wsi, buffer.data() + LWS_PRE, message.size(), LWS_WRITE_TEXT) <
      static_cast<int>(message.size())) {
    closeReason_ = "a message could not be sent";
    return -1;
  }
  if (more || silenced()) {
    lws_callback_on_writable(wsi);
  }
  return 0;
}

void WebSocketService::peerClosing(const void* in, std::size_t len) {
  // The close frame: a two-byte status, then the reason in words.
  const auto* bytes = static_cast<const unsigned char*>(in);
  if (len < 2) {
    closeReason_ = "the server closed the connection";
    return;
  }
  const unsigned status = (static_cast<unsigned>(bytes[0]) << 8U) | bytes[1];
  closeReason_ = "the server closed the connection (" + std::to_string(status) + ")";
  if (len > 2) {
    closeReason_ += ": " + textOf(bytes + 2, len - 2);
  }
}

void WebSocketService::lost(lws* wsi, std::string why) {
  {
    const std::scoped_lock lock(mutex_);
    if (wsi != wsi_ && !(connecting_ && wsi_ == nullptr)) {
      return;
    }
    wsi_ = nullptr;
    open_ = false;
    outgoing_.clear();
  }
  connecting_ = false;
  if (!closeReason_.empty()) {
    why = closeReason_;
  }
  if (!silenced()) {
    events_.lost(why);
  }
}

WebSocketClient::WebSocketClient(ServerUrl url)
    : service_(std::make_unique<WebSocketService>(std::move(url))) {}

WebSocketClient::~WebSocketClient() {
  stop();
}

void WebSocketClient::start(LinkEvents events) {
  service_->start(std::move(events));
}

void WebSocketClient::stop() {
  service_->stop();
}

void WebSocketClient::send(std::string message) {
  service_->send(std::move(message));
}

void WebSocketClient::nameRoom(std::string_view roomCode) {
  service_->nameRoom(roomCode);
}

void WebSocketClient::reconnect() {
  service_->reconnect();
}

}  // namespace duomaze
