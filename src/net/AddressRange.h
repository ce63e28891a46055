#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// An address with the length of its network prefix, IPv4 or IPv6 (10.0.0.0/8, 2001:db8::/32,
// or one address without a prefix, which is all its bits).
struct AddressRange {
  bool ipv6 = false;
  std::array<std::uint8_t, 16> bytes{};
  int prefixBits = 0;
};

[[nodiscard]] std::optional<AddressRange> parseAddressRange(std::string_view text,
                                                            std::string* why = nullptr);

// One address alone, no prefix; an IPv4 address mapped into IPv6 (::ffff:10.1.2.3) counts as
// the IPv4 one.
[[nodiscard]] std::optional<AddressRange> parseAddress(std::string_view text);

// The usual text of an address (lower case, IPv6 shortened), whatever way it was written.
[[nodiscard]] std::string addressText(const AddressRange& address);

// Whether `address` lies inside `range`; an IPv4 address never lies in an IPv6 range.
[[nodiscard]] bool inside(const AddressRange& address, const AddressRange& range);

}  // namespace duomaze
