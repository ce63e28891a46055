#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duomaze {

// Addresses that may read /status and /metrics besides the loopback ones, which always may: an
// address with the length of its network prefix, IPv4 or IPv6 (10.0.0.0/8, 2001:db8::/32, or
// one address without a prefix).
struct AddressRange {
  bool ipv6 = false;
  std::array<std::uint8_t, 16> bytes{};
  int prefixBits = 0;
};

[[nodiscard]] std::optional<AddressRange> parseAddressRange(std::string_view text,
                                                            std::string* why = nullptr);

// Whether a peer (as the transport names it: 127.0.0.1, ::1, ::ffff:10.1.2.3) may read the
// operator's pages: loopback always, others only inside one of `allowed`. A name that is no
// address may not.
[[nodiscard]] bool mayReadStatus(std::string_view peer, const std::vector<AddressRange>& allowed);

}  // namespace duomaze
