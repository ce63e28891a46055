#include "ListenAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>

namespace duomaze {

namespace {

std::optional<ListenAddress> fail(std::string* why, std::string text) {
  if (why != nullptr) {
    *why = std::move(text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* why) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    return fail(why, "\"" + std::string(text) + "\" is not ADDR:PORT");
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  ListenAddress address;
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

}  // namespace duomaze
