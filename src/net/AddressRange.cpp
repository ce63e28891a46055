/*
 * Parses, prints and compares IPv4 and IPv6 addresses and prefix ranges with the system's
 * inet_pton and inet_ntop. An address is up to 16 bytes in network order, with a family flag and a
 * prefix length. inside compares the whole bytes of the prefix, then the high bits left over in
 * one more byte.
 */
#include "net/AddressRange.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace duomaze {

namespace {

constexpr std::string_view kMappedPrefix = "::ffff:";
constexpr int kIpv4Bits = 32;
constexpr int kIpv6Bits = 128;

}  // namespace

std::optional<AddressRange> parseAddress(std::string_view text) {
  if (text.size() > kMappedPrefix.size() && text.substr(0, kMappedPrefix.size()) == kMappedPrefix &&
      text.find('.') != std::string_view::npos) {
    text.remove_prefix(kMappedPrefix.size());
  }
  // inet_pton needs a NUL-terminated string, which a string_view does not guarantee.
  const std::string copy(text);
  AddressRange address;
  // An IPv4 address fills only the first four bytes; the other twelve stay zero.
  if (inet_pton(AF_INET, copy.c_str(), address.bytes.data()) == 1) {
    address.prefixBits = kIpv4Bits;
    return address;
  }
  if (inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) {
    address.ipv6 = true;
    address.prefixBits = kIpv6Bits;
    return address;
  }
  return std::nullopt;
}

std::string addressText(const AddressRange& address) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (inet_ntop(address.ipv6 ? AF_INET6 : AF_INET, address.bytes.data(), text.data(),
                text.size()) == nullptr) {
    return {};
  }
  return text.data();
}

bool inside(const AddressRange& address, const AddressRange& range) {
  if (address.ipv6 != range.ipv6) {
    return false;
  }
  const int whole = range.prefixBits / 8;
  if (!std::equal(range.bytes.begin(), range.bytes.begin() + whole, address.bytes.begin())) {
    return false;
  }
  const int rest = range.prefixBits % 8;
  if (rest == 0) {
    return true;
  }
  // For example, a /20 range gives whole 2 and rest 4, so the mask is 0xF0 and only the high four
  // bits of the third byte are compared. A full /32 or /128 returns above, before any byte past
  // the prefix is read.
  const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
  const auto at = static_cast<std::size_t>(whole);
  return (address.bytes.at(at) & mask) == (range.bytes.at(at) & mask);
}

std::optional<AddressRange> parseAddressRange(std::string_view text, std::string* why) {
  const auto failed = [&](const std::string& reason) -> std::optional<AddressRange> {
    if (why != nullptr) {
      *why = reason;
    }
    return std::nullopt;
  };
  const std::size_t slash = text.find('/');
  std::optional<AddressRange> range = parseAddress(text.substr(0, slash));
  if (!range) {
    return failed("not an IPv4 or IPv6 address: " + std::string(text.substr(0, slash)));
  }
  // Without a slash the range is the single address, with all its bits as prefix.
  if (slash != std::string_view::npos) {
    const std::string_view bits = text.substr(slash + 1);
    int prefix = -1;
    // The prefix length must be plain decimal digits and nothing else: "/24" is accepted, but "/
    // 24", "/+24", "/24x" and a bare "/" are all refused.
    const auto [end, error] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
    const int most = range->ipv6 ? kIpv6Bits : kIpv4Bits;
    if (bits.empty() || error != std::errc() || end != bits.data() + bits.size() || prefix < 0 ||
        prefix > most) {
      return failed("the prefix length after / must be 0 to " + std::to_string(most));
    }
    range->prefixBits = prefix;
  }
  return range;
}

}  // namespace duomaze
