#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "net/AddressRange.h"

namespace duomaze {

// The longest X-Forwarded-For read; a longer one names no client.
constexpr std::size_t kLongestForwardedFor = 1024;

// Whom a connection counts as for the limits per address and the log.
struct ClientAddress {
  std::string address;
  // Why the peer, a trusted proxy, counts as the client itself (its header was missing or
  // unusable); empty otherwise.
  std::string problem;
};

// The client behind a connection from `peer` (as the transport names it) with the request's
// X-Forwarded-For value (empty: none). A peer that is no trusted proxy is the client, whatever
// its header says. Behind trusted proxies the client is the rightmost entry that is not itself
// a trusted proxy: each proxy appends the address it heard from, so the entries left of it are
// whatever the client chose to send, and never believed. When every entry is a trusted proxy
// the leftmost is the client. An entry that is no plain address where one is needed, or a
// header too long or empty, leaves the peer with the reason in `problem`.
[[nodiscard]] ClientAddress clientAddress(std::string_view peer, std::string_view forwardedFor,
                                          const std::vector<AddressRange>& trusted);

}  // namespace duomaze
