#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "net/AddressRange.h"

namespace duomaze {

// What one server grants strangers, each settable from its command line. The defaults suit a
// server on the internet: two friends never come near them, a flood from one address does.
struct ServerLimits {
  // Per address: connections open at once, rooms created and join or rejoin attempts a minute.
  // Joins count attempts, found or not, so that guessing codes is slow.
  std::size_t connectionsPerAddress = 4;
  std::size_t createsPerMinute = 5;
  std::size_t joinsPerMinute = 10;
  // Per connection, in any second: presses sent (the room files at most 20 of them, the rest
  // are dropped as a flood) and messages other than presses and hashes (hashes are bound to
  // the pass clock already).
  std::size_t pressesPerSecond = 40;
  std::size_t messagesPerSecond = 20;
  // The longest message read; the grammar allows 128 bytes, the longest a client sends is 107.
  std::size_t messageBytes = 128;
  // A connection gets a WebSocket ping this long after its last pong (or its opening), and is
  // dropped when dropAfter passes without one. Whole seconds.
  std::chrono::seconds pingAfter{5};
  std::chrono::seconds dropAfter{10};
  // A connection that has not said hello by then is refused.
  std::chrono::milliseconds helloWithin{5000};
  // A room nobody joined expires; a paused room ends (`player N left`).
  std::chrono::milliseconds unjoinedLife{std::chrono::minutes(10)};
  std::chrono::milliseconds longestPause{std::chrono::minutes(2)};
  // The whole server: rooms and connections at once.
  std::size_t rooms = 10000;
  std::size_t connections = 20000;
  // Watchers of one room at once; one more is refused.
  std::size_t watchersPerRoom = 8;
  // Pages that may open games, as the Origin header names them (`https://example.org`); the
  // server's own origin always may, and a connection without Origin (a native client) too.
  std::vector<std::string> allowedOrigins;
  // Reverse proxies whose X-Forwarded-For names the client, for the limits per address and
  // the log (net/ForwardedFor.h); none by default, so that nobody names himself.
  std::vector<AddressRange> trustedProxies;
};

}  // namespace duomaze
