// Whom a connection counts as behind reverse proxies: the peer itself unless it is a trusted
// proxy, and then the rightmost X-Forwarded-For entry that no trusted proxy wrote. The entries
// left of it are the client's own words and must never count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ForwardedFor.h"
#include "support/AddressRanges.h"

namespace duomaze {
namespace {

using testing_support::addressRanges;

// One X-Forwarded-For case: the socket's peer, the header value, the trusted proxy ranges and the
// address expected as the client.
struct ForwardedCase {
  const char* what;
  std::string peer;
  std::string header;
  std::vector<std::string> trusted;
  // Addresses come back normalised: IPv6 in lower case and compressed, so "2001:DB8:0:0::7" is
  // expected as "2001:db8::7".
  std::string client;
  // A part of the problem's text; empty: there must be none.
  std::string problem;
};

const std::vector<std::string> kLocalProxy{"127.0.0.1"};

TEST(ForwardedFor, TheClientIsTheRightmostEntryNoTrustedProxyWrote) {
  // 1100 spaces before a valid address push the header past the 1024-byte limit, so it is rejected
  // even though trimming would leave a usable entry.
  const std::string longHeader = std::string(1100, ' ') + "127.0.0.9";
  const std::vector<ForwardedCase> cases = {
      {"no proxy trusted: the header counts for nothing",
       "127.0.0.1",
       "127.0.0.9",
       {},
       "127.0.0.1",
       ""},
      {"an untrusted peer names someone else", "127.0.0.7", "127.0.0.9", kLocalProxy, "127.0.0.7",
       ""},
      {"an untrusted peer without a header", "127.0.0.7", "", kLocalProxy, "127.0.0.7", ""},
      {"one proxy", "127.0.0.1", "127.0.0.9", kLocalProxy, "127.0.0.9", ""},
      {"the client forged entries on the left", "127.0.0.1", "127.0.0.1, 127.9.9.9, 127.0.0.9",
       kLocalProxy, "127.0.0.9", ""},
      {"garbage on the left is never read", "127.0.0.1", "<script>, ,;x, 127.0.0.9", kLocalProxy,
       "127.0.0.9", ""},
      {"two proxies of a trusted network",
       "127.0.0.2",
       "127.6.6.6, 127.0.1.9, 127.0.0.5",
       {"127.0.0.0/24"},
       "127.0.1.9",
       ""},
      {"a proxy outside the trusted ones is the client",
       "127.0.0.2",
       "127.0.1.9, 127.0.2.1, 127.0.0.5",
       {"127.0.0.0/24"},
       "127.0.2.1",
       ""},
      {"every entry a trusted proxy: the leftmost",
       "127.0.0.1",
       "127.0.0.3, 127.0.0.2",
       {"127.0.0.0/8"},
       "127.0.0.3",
       ""},
      {"IPv6 client through an IPv6 proxy, written in capitals",
       "::1",
       "2001:DB8:0:0::7",
       {"::1"},
       "2001:db8::7",
       ""},
      {"an IPv4 proxy of an IPv6 listener", "::ffff:127.0.0.1", "2001:db8::7", kLocalProxy,
       "2001:db8::7", ""},
      {"an IPv6 network of proxies",
       "fd00::2",
       "127.0.0.9, fd00::1",
       {"fd00::/8"},
       "127.0.0.9",
       ""},
      {"spaces and tabs around the entries", "127.0.0.1", " \t127.0.0.9 \t", kLocalProxy,
       "127.0.0.9", ""},
      {"a trusted peer without a header", "127.0.0.1", "", kLocalProxy, "127.0.0.1",
       "no X-Forwarded-For"},
      {"a header of spaces", "127.0.0.1", "   ", kLocalProxy, "127.0.0.1", "no X-Forwarded-For"},
      {"an entry with a port", "127.0.0.1", "127.0.0.9:4711", kLocalProxy, "127.0.0.1",
       "no address: \"127.0.0.9:4711\""},
      {"a name instead of an address", "127.0.0.1", "unknown", kLocalProxy, "127.0.0.1",
       "no address: \"unknown\""},
      {"an empty entry on the right", "127.0.0.1", "127.0.0.9,", kLocalProxy, "127.0.0.1",
       "no address: \"\""},
      {"a malformed entry right of the client", "127.0.0.1", "127.0.0.9, 300.1.1.1", kLocalProxy,
       "127.0.0.1", "no address: \"300.1.1.1\""},
      {"a control character is not logged as such", "127.0.0.1", "x\x01y", kLocalProxy, "127.0.0.1",
       "\"x?y\""},
      {"too long", "127.0.0.1", longHeader, kLocalProxy, "127.0.0.1", "longer than 1024 bytes"},
  };
  for (const ForwardedCase& c : cases) {
    const ClientAddress found = clientAddress(c.peer, c.header, addressRanges(c.trusted));
    EXPECT_EQ(found.address, c.client) << c.what;
    // An expected empty problem must match exactly; otherwise the case names only a part of the
    // text, found by substring search.
    if (c.problem.empty()) {
      EXPECT_EQ(found.problem, "") << c.what;
    } else {
      EXPECT_NE(found.problem.find(c.problem), std::string::npos)
          << c.what << ": " << found.problem;
    }
  }
}

}  // namespace
}  // namespace duomaze
