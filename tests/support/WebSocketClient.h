#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace duomaze::testing_support {

// A WebSocket client on a plain socket that writes exactly the frames a test asks for, well
// formed or not, and reads the server's frames one by one. Every wait has a deadline.
class WebSocketClient {
 public:
  enum Opcode : std::uint8_t {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
  };
  struct Frame {
    std::uint8_t opcode = 0;
    bool final = true;
    std::string payload;
  };

  WebSocketClient() = default;
  ~WebSocketClient() {
    if (socket_ >= 0) {
      ::close(socket_);
    }
  }
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;
  WebSocketClient(WebSocketClient&&) = delete;
  WebSocketClient& operator=(WebSocketClient&&) = delete;

  // Before open: the loopback address to connect from (127.0.0.x: the server counts its limits
  // per address), and a header line to add to the upgrade ("Origin: http://example.org").
  void connectFrom(std::string source) { source_ = std::move(source); }
  void addHeader(const std::string& line) { extraHeaders_ += line + "\r\n"; }

  // Connects to 127.0.0.1:port and asks for the upgrade; `response` gets the server's answer
  // up to its blank line (or what came before the server closed). True when the server
  // switched protocols.
  bool open(std::uint16_t port, std::string_view path = "/play",
            std::string_view subprotocol = "duomaze.1", std::string* response = nullptr) {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!source_.empty()) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      if (::inet_pton(AF_INET, source_.c_str(), &local.sin_addr) != 1 ||
          // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's cast
          ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return false;
      }
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      return false;
    }
    const int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string request = "GET " + std::string(path) +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n";
    if (!subprotocol.empty()) {
      request += "Sec-WebSocket-Protocol: " + std::string(subprotocol) + "\r\n";
    }
    request += extraHeaders_ + "\r\n";
    if (!writeAll(request)) {
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t end = std::string::npos;
    while ((end = received_.find("\r\n\r\n")) == std::string::npos) {
      if (!readSome(deadline)) {
        break;
      }
    }
    const std::string head = received_.substr(0, end);
    if (response != nullptr) {
      *response = head;
    }
    if (end == std::string::npos) {
      return false;
    }
    received_.erase(0, end + 4);
    return head.rfind("HTTP/1.1 101", 0) == 0;
  }

  // Ends the connection at once, without a close frame.
  void drop() {
    if (socket_ >= 0) {
      ::close(socket_);
      socket_ = -1;
    }
  }

  // One frame, masked as a client's must be.
  bool sendFrame(std::uint8_t opcode, std::string_view payload, bool final = true) {
    std::string frame;
    frame += static_cast<char>((final ? 0x80 : 0x00) | opcode);
    if (payload.size() < 126) {
      frame += static_cast<char>(0x80 | payload.size());
    } else if (payload.size() <= 0xFFFF) {
      frame += static_cast<char>(0x80 | 126);
      frame += static_cast<char>(payload.size() >> 8);
      frame += static_cast<char>(payload.size() & 0xFF);
    } else {
      frame += static_cast<char>(0x80 | 127);
      for (int shift = 56; shift >= 0; shift -= 8) {
        frame += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> shift) & 0xFF);
      }
    }
    std::array<std::uint8_t, 4> mask{};
    for (std::uint8_t& byte : mask) {
      byte = static_cast<std::uint8_t>(random_() & 0xFF);
      frame += static_cast<char>(byte);
    }
    for (std::size_t i = 0; i < payload.size(); ++i) {
      frame += static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]);
    }
    return writeAll(frame);
  }
  bool sendText(std::string_view text) { return sendFrame(kText, text); }
  // Bytes as they are, frame or not.
  bool sendRaw(std::string_view bytes) { return writeAll(bytes); }

  // The next frame, nullopt when the connection ended or nothing came in time.
  std::optional<Frame> readFrame(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (auto frame = takeFrame()) {
        return frame;
      }
      if (!readSome(deadline)) {
        return std::nullopt;
      }
    }
  }

  // The next text message, answering pings; nullopt at a close, the end or the deadline.
  std::optional<std::string> readText(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      std::optional<Frame> frame = readFrame(std::max(left, std::chrono::milliseconds(0)));
      if (!frame) {
        return std::nullopt;
      }
      if (frame->opcode == kPing) {
        sendFrame(kPong, frame->payload);
        continue;
      }
      if (frame->opcode == kClose) {
        closeCode_ = frame->payload.size() >= 2
                         ? (static_cast<std::uint8_t>(frame->payload[0]) << 8) |
                               static_cast<std::uint8_t>(frame->payload[1])
                         : 1005;
        return std::nullopt;
      }
      if (frame->opcode == kText) {
        return frame->payload;
      }
    }
  }

  // Text messages until one starting with `prefix`; nullopt if none comes in time.
  std::optional<std::string> waitFor(std::string_view prefix,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      std::optional<std::string> text = readText(left);
      if (!text) {
        return std::nullopt;
      }
      if (text->rfind(prefix, 0) == 0) {
        return text;
      }
    }
    return std::nullopt;
  }

  // Reads until the server's close frame; its status code, or nullopt if the connection stayed
  // open or ended without one.
  std::optional<int> waitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    closeCode_.reset();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !closeCode_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (!readText(left) && !closeCode_) {
        break;
      }
    }
    return closeCode_;
  }

  // Reads until the server ends the connection, with a close frame or without; false if it
  // stayed open until the deadline.
  bool waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !closeCode_ && !ended_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      readText(left);
    }
    return closeCode_.has_value() || ended_;
  }

 private:
  bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written <= 0) {
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  bool readSome(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd watched{socket_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    std::array<char, 4096> buffer{};
    const ssize_t got = ::recv(socket_, buffer.data(), buffer.size(), 0);
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    received_.append(buffer.data(), static_cast<std::size_t>(got));
    return true;
  }

  // A whole frame from what was received, if there is one; server frames are never masked.
  std::optional<Frame> takeFrame() {
    if (received_.size() < 2) {
      return std::nullopt;
    }
    const auto byte = [this](std::size_t i) { return static_cast<std::uint8_t>(received_[i]); };
    std::size_t length = byte(1) & 0x7F;
    std::size_t header = 2;
    if (length == 126) {
      if (received_.size() < 4) {
        return std::nullopt;
      }
      length = (std::size_t{byte(2)} << 8) | byte(3);
      header = 4;
    } else if (length == 127) {
      if (received_.size() < 10) {
        return std::nullopt;
      }
      length = 0;
      for (std::size_t i = 2; i < 10; ++i) {
        length = (length << 8) | byte(i);
      }
      header = 10;
    }
    if (received_.size() < header + length) {
      return std::nullopt;
    }
    Frame frame;
    frame.final = (byte(0) & 0x80) != 0;
    frame.opcode = byte(0) & 0x0F;
    frame.payload = received_.substr(header, length);
    received_.erase(0, header + length);
    return frame;
  }

  int socket_ = -1;
  std::string received_;
  std::string source_;
  std::string extraHeaders_;
  std::optional<int> closeCode_;
  bool ended_ = false;
  std::minstd_rand random_{std::random_device{}()};
};

}  // namespace duomaze::testing_support
