/*
 * Lets a peer read the operator's pages if its text parses as an address inside a loopback range
 * or any allowed range; an unparsable peer is refused.
 */
#include "StatusAccess.h"

#include <algorithm>
#include <array>

namespace duomaze {

bool mayReadStatus(std::string_view peer, const std::vector<AddressRange>& allowed) {
  const std::optional<AddressRange> address = parseAddress(peer);
  if (!address) {
    return false;
  }
  static constexpr std::array<std::string_view, 2> kLoopback{"127.0.0.0/8", "::1"};
  for (const std::string_view loopback : kLoopback) {
    // Both loopback texts are constants that parse, so value() always has a value.
    if (inside(*address, parseAddressRange(loopback).value())) {
      return true;
    }
  }
  return std::any_of(allowed.begin(), allowed.end(),
                     [&](const AddressRange& range) { return inside(*address, range); });
}

}  // namespace duomaze
