#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// Where a client finds the game server: a WebSocket URL as a player gives it.
struct ServerUrl {
  bool tls = false;
  // A name or an address; an IPv6 address without its brackets.
  std::string host;
  int port = 0;
  // The path with its query, from the slash on.
  std::string path;
  friend bool operator==(const ServerUrl&, const ServerUrl&) = default;
};

// ws://HOST[:PORT][/PATH] and wss://..., or http:// and https:// naming the same server (the
// address of its page). Without a path, or with only "/", the path is the server's /play. An
// IPv6 address goes in brackets. Nullopt with `why` set when the text cannot be one.
[[nodiscard]] std::optional<ServerUrl> parseServerUrl(std::string_view text,
                                                      std::string* why = nullptr);

// The host as the Host header and an address bar write it: brackets around IPv6, the port
// when it is not the scheme's own.
[[nodiscard]] std::string hostHeader(const ServerUrl& url);
// The URL back in its ws:// or wss:// form, for messages to people.
[[nodiscard]] std::string formatServerUrl(const ServerUrl& url);

}  // namespace duomaze
