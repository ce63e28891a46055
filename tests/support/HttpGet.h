#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace duomaze::testing_support {

// A plain HTTP/1.1 GET to the loopback server at `port`, sent from the loopback address `from`
// (the server sees that peer); the whole answer, head and body, read until the server closes or
// five seconds pass. Empty when the connection could not be made.
inline std::string httpGet(std::uint16_t port, const std::string& path,
                           const std::string& from = "127.0.0.1") {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own casts
  if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) == 1 &&
      ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
      ::connect(socket, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      std::array<char, 4096> buffer{};
      while (std::chrono::steady_clock::now() < deadline) {
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, 500) <= 0) {
          continue;
        }
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
          break;
        }
        answer.append(buffer.data(), static_cast<std::size_t>(got));
      }
    }
  }
  ::close(socket);
  return answer;
}

}  // namespace duomaze::testing_support
