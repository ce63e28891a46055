#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// Where the server listens: a numeric IPv4 or IPv6 address and a port (0: the kernel picks).
struct ListenAddress {
  std::string host;  // without brackets
  bool ipv6 = false;
  std::uint16_t port = 0;
  friend bool operator==(const ListenAddress&, const ListenAddress&) = default;
};

// "127.0.0.1:8080", "[::1]:0"; nullopt with `why` set for anything else.
[[nodiscard]] std::optional<ListenAddress> parseListenAddress(std::string_view text,
                                                              std::string* why = nullptr);
// The host and port as they go into a URL: "127.0.0.1:8080", "[::1]:8080".
[[nodiscard]] std::string urlAuthority(const ListenAddress& address, std::uint16_t port);

// Whether a listening socket can be bound there now, and if not, the system's reason ("Address
// already in use"); the WebSocket library only says that it failed.
[[nodiscard]] std::optional<std::string> bindProblem(const ListenAddress& address);

}  // namespace duomaze
