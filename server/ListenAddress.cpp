/*
 * Parses ADDR:PORT text into a ListenAddress, formats it back for URLs, and tries a throwaway bind
 * to learn whether listening there would fail and why. Only numeric addresses are accepted,
 * checked with inet_pton, with IPv6 in brackets; bindProblem repeats that conversion to fill the
 * socket address.
 */
#include "ListenAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "fileio/SystemReason.h"

namespace duomaze {

namespace {

// Sets the reason only when the caller asked for one, and gives nullopt so that callers can return
// its result directly.
std::optional<ListenAddress> fail(std::string* why, std::string text) {
  if (why != nullptr) {
    *why = std::move(text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* why) {
  // The last colon splits off the port, since IPv6 hosts have colons of their own: "[::1]:8080"
  // gives host "[::1]" and port "8080".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return fail(why, "\"" + std::string(text) + "\" is not ADDR:PORT");
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  ListenAddress address;
  // An unbracketed IPv6 text such as "::1:80" keeps ipv6 false, so the host "::1" fails the IPv4
  // check below.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    address.ipv6 = true;
  }
  address.host = std::string(host);
  in6_addr ipv6{};
  in_addr ipv4{};
  const bool numeric = address.ipv6 ? inet_pton(AF_INET6, address.host.c_str(), &ipv6) == 1
                                    : inet_pton(AF_INET, address.host.c_str(), &ipv4) == 1;
  if (!numeric) {
    return fail(why, "\"" + std::string(text) +
                         "\" does not start with a numeric address (127.0.0.1, 0.0.0.0, [::1])");
  }
  unsigned port = 0;
  const auto [end, error] =
      std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // from_chars takes no sign or space, and stopping early leaves end short, so "80x" fails; a
  // leading zero is refused too, so "08080" fails while "0" alone passes.
  if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() ||
      port > 65535 || (portText.size() > 1 && portText.front() == '0')) {
    return fail(why, "\"" + std::string(text) + "\" does not end with a port from 0 to 65535");
  }
  address.port = static_cast<std::uint16_t>(port);
  return address;
}

std::string urlAuthority(const ListenAddress& address, std::uint16_t port) {
  const std::string host = address.ipv6 ? "[" + address.host + "]" : address.host;
  return host + ":" + std::to_string(port);
}

std::optional<std::string> bindProblem(const ListenAddress& address) {
  const int family = address.ipv6 ? AF_INET6 : AF_INET;
  const int probe = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) {
    return systemReason(errno);
  }
  const int on = 1;
  ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  int result = 0;
  if (address.ipv6) {
    ::setsockopt(probe, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 place{};
    place.sin6_family = AF_INET6;
    place.sin6_port = htons(address.port);
    inet_pton(AF_INET6, address.host.c_str(), &place.sin6_addr);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
    result = ::bind(probe, reinterpret_cast<const sockaddr*>(&place), sizeof place);
  } else {
    sockaddr_in place{};
    place.sin_family = AF_INET;
    place.sin_port = htons(address.port);
    inet_pton(AF_INET, address.host.c_str(), &place.sin_addr);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
    result = ::bind(probe, reinterpret_cast<const sockaddr*>(&place), sizeof place);
  }
  // errno is saved here because close may overwrite it.
  const int bindError = errno;
  ::close(probe);
  if (result != 0) {
    return systemReason(bindError);
  }
  return std::nullopt;
}

}  // namespace duomaze
