/*
 * A WebSocket server listening on loopback at a port the system picks, serviced by its own thread,
 * which calls lws_service until the destructor sets stopping_. The static callback finds the
 * server through the context's user pointer. It records each connection's path, turns each
 * received message into frames queued for that connection, and asks to be called back when the
 * connection is writable. writeNext then sends one queued frame each time that happens. One mutex
 * guards the paths, the messages, the queues and the stop flag, and changed_ wakes waitForReceived
 * whenever a message is noted.
 */
#pragma once

// A small WebSocket server on 127.0.0.1 for the transport's tests: it answers each text message
// by the rules below and notes what it saw. It runs libwebsockets on a thread of its own.
//   "split TEXT"  answers TEXT in three fragments of one message
//   "big N"       answers a message of N bytes
//   "close"       closes the connection with status 1008 and the reason "bye"
//   anything else is echoed
#include <libwebsockets.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace duomaze::testing_support {

class EchoServer {
 public:
  explicit EchoServer(const char* subprotocol = "duomaze.1") {
    // Only the first of the two protocol entries is filled; the second stays zeroed and ends the
    // list libwebsockets reads.
    protocols_[0].name = subprotocol;
    protocols_[0].callback = &EchoServer::callback;
    protocols_[0].rx_buffer_size = 8192;
    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    // Port 0 lets the system choose; the chosen port is read back from the default vhost once the
    // context exists. If creation fails, port_ stays 0 and no thread starts.
    info.port = 0;
    info.iface = "127.0.0.1";
    info.protocols = protocols_.data();
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
    info.gid = -1;
    info.uid = -1;
    info.fd_limit_per_thread = 32;
    // The static callback gets this pointer back through lws_context_user.
    info.user = this;
    context_ = lws_create_context(&info);
    if (context_ != nullptr) {
      port_ = lws_get_vhost_listen_port(lws_get_vhost_by_name(context_, "default"));
      thread_ = std::thread([this] {
        while (!stopping()) {
          lws_service(context_, 0);
        }
      });
    }
  }

  // The flag is set before lws_cancel_service so the woken service loop sees it and ends; joining
  // before lws_context_destroy keeps the thread from using a destroyed context.
  ~EchoServer() {
    {
      const std::scoped_lock lock(mutex_);
      stopping_ = true;
    }
    if (context_ != nullptr) {
      lws_cancel_service(context_);
      thread_.join();
      lws_context_destroy(context_);
    }
  }

  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

  // The paths of the connections opened so far.
  [[nodiscard]] std::vector<std::string> paths() const {
    const std::scoped_lock lock(mutex_);
    return paths_;
  }
  [[nodiscard]] std::vector<std::string> received() const {
    const std::scoped_lock lock(mutex_);
    return received_;
  }
  // Waits until `count` messages arrived, for at most `limit`.
  bool waitForReceived(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
  }

 private:
  // One frame of an answer: a message, or a fragment of one.
  struct Frame {
    std::string text;
    int flags = LWS_WRITE_TEXT;
    bool close = false;
  };

  [[nodiscard]] bool stopping() const {
    const std::scoped_lock lock(mutex_);
    return stopping_;
  }

  static int callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in,
                      std::size_t len) {
    lws_context* context = lws_get_context(wsi);
    auto* self = static_cast<EchoServer*>(context != nullptr ? lws_context_user(context) : nullptr);
    if (self == nullptr) {
      return 0;
    }
    switch (reason) {
      case LWS_CALLBACK_ESTABLISHED: {
        std::array<char, 256> path{};
        lws_hdr_copy(wsi, path.data(), static_cast<int>(path.size()), WSI_TOKEN_GET_URI);
        const std::scoped_lock lock(self->mutex_);
        self->paths_.emplace_back(path.data());
        // Creates the connection's empty reply queue.
        self->replies_[wsi];
        break;
      }
      case LWS_CALLBACK_RECEIVE:
        self->answer(wsi, std::string(static_cast<const char*>(in), len));
        break;
      case LWS_CALLBACK_SERVER_WRITEABLE:
        return self->writeNext(wsi);
      case LWS_CALLBACK_CLOSED: {
        const std::scoped_lock lock(self->mutex_);
        self->replies_.erase(wsi);
        break;
      }
      default:
        break;
    }
    return 0;
  }

  void answer(lws* wsi, std::string message) {
    std::vector<Frame> frames;
    if (message.starts_with("split ")) {
      // Three fragments of one message: the first and the second without FIN.
      const std::string text = message.substr(6);
      // For "split abcdefg" the text has 7 bytes and third is 2, giving "ab", "cd" and "efg"; the
      // last fragment takes the remainder.
      const std::size_t third = text.size() / 3;
      frames = {{text.substr(0, third), LWS_WRITE_TEXT | LWS_WRITE_NO_FIN},
                {text.substr(third, third), LWS_WRITE_CONTINUATION | LWS_WRITE_NO_FIN},
                {text.substr(2 * third), LWS_WRITE_CONTINUATION}};
    } else if (message.starts_with("big ")) {
      frames = {{std::string(std::stoul(message.substr(4)), 'x')}};
    } else if (message == "close") {
      // The frame's flags are not used for a close; its text becomes the close reason.
      frames = {{"bye", 0, true}};
    } else {
      frames = {{message}};
    }
    {
      const std::scoped_lock lock(mutex_);
      received_.push_back(std::move(message));
      for (Frame& frame : frames) {
        replies_[wsi].push_back(std::move(frame));
      }
    }
    // Notified after the lock is released, so a woken waitForReceived can take the mutex at once.
    changed_.notify_all();
    // Sending happens later, in LWS_CALLBACK_SERVER_WRITEABLE through writeNext.
    lws_callback_on_writable(wsi);
  }

  int writeNext(lws* wsi) {
    Frame frame;
    {
      const std::scoped_lock lock(mutex_);
      std::deque<Frame>& waiting = replies_[wsi];
      if (waiting.empty()) {
        return 0;
      }
      frame = std::move(waiting.front());
      waiting.pop_front();
      // Only one frame goes out per writable callback, so another callback is requested while
      // frames remain.
      if (!waiting.empty()) {
        lws_callback_on_writable(wsi);
      }
    }
    if (frame.close) {
      lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION,
                       reinterpret_cast<unsigned char*>(frame.text.data()), frame.text.size());
      // Returning -1 makes libwebsockets close the connection, sending status 1008 with the reason
      // set just above.
      return -1;
    }
    // lws_write needs LWS_PRE bytes of free room before the payload.
    std::vector<unsigned char> buffer(LWS_PRE + frame.text.size());
    std::memcpy(buffer.data() + LWS_PRE, frame.text.data(), frame.text.size());
    const int written = lws_write(wsi, buffer.data() + LWS_PRE, frame.text.size(),
                                  static_cast<lws_write_protocol>(frame.flags));
    // A write shorter than the frame counts as failure and closes the connection.
    return written < static_cast<int>(frame.text.size()) ? -1 : 0;
  }

  std::array<lws_protocols, 2> protocols_{};
  lws_context* context_ = nullptr;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::string> paths_;
  std::vector<std::string> received_;
  // Reply queues keyed by connection handle, created on ESTABLISHED and erased on CLOSED.
  std::map<lws*, std::deque<Frame>> replies_;
};

}  // namespace duomaze::testing_support
