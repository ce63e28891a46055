/*
 * Decides which address a connection counts as. The peer's own address is used unless it lies in a
 * trusted range. Then the X-Forwarded-For list is read from its right end, trusted proxies are
 * skipped, and the first untrusted entry is the client. If every entry is trusted, the leftmost
 * one is the client. The result is always given in the usual address text.
 */
#include "net/ForwardedFor.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "net/HeaderList.h"

namespace duomaze {

namespace {

bool trustedAddress(const AddressRange& address, const std::vector<AddressRange>& trusted) {
  return std::any_of(trusted.begin(), trusted.end(),
                     [&](const AddressRange& range) { return inside(address, range); });
}

// What an entry said, for the log: short, and nothing but printable ASCII.
std::string shown(std::string_view entry) {
  // Cuts the entry to 64 bytes and replaces control and non-ASCII bytes with '?', so a header's
  // bytes cannot break the log line.
  std::string text(entry.substr(0, 64));
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
  return text;
}

}  // namespace

ClientAddress clientAddress(std::string_view peer, std::string_view forwardedFor,
                            const std::vector<AddressRange>& trusted) {
  const std::optional<AddressRange> peerAddress = parseAddress(peer);
  // A peer that does not parse as an address is also taken as the client itself, with no problem
  // recorded.
  if (!peerAddress || !trustedAddress(*peerAddress, trusted)) {
    return {std::string(peer), {}};
  }
  const auto unusable = [&](const std::string& why) {
    return ClientAddress{std::string(peer), why};
  };
  // A header of only spaces and tabs counts as missing.
  if (forwardedFor.find_first_not_of(" \t") == std::string_view::npos) {
    return unusable("no X-Forwarded-For");
  }
  if (forwardedFor.size() > kLongestForwardedFor) {
    return unusable("an X-Forwarded-For longer than " + std::to_string(kLongestForwardedFor) +
                    " bytes");
  }
  const std::vector<std::string_view> entries = headerListItems(forwardedFor);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::optional<AddressRange> address = parseAddress(*entry);
    if (!address) {
      return unusable("an X-Forwarded-For entry that is no address: \"" + shown(*entry) + "\"");
    }
    if (!trustedAddress(*address, trusted) || std::next(entry) == entries.rend()) {
      return {addressText(*address), {}};
    }
  }
  return unusable("no X-Forwarded-For");
}

}  // namespace duomaze
