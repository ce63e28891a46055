// Who may read /status and /metrics: loopback peers always, others only inside a range the
// operator named. Tests reach the server from loopback alone, so the decision is tested here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatusAccess.h"
#include "support/AddressRanges.h"

namespace duomaze {
namespace {

using testing_support::addressRanges;

struct AccessCase {
  const char* peer;
  std::vector<std::string> allowed;
  bool may;
};

TEST(StatusAccess, LoopbackAlwaysOthersOnlyInsideARange) {
  const std::vector<AccessCase> cases{
      {"127.0.0.1", {}, true},
      {"127.3.2.1", {}, true},
      {"::1", {}, true},
      {"::ffff:127.0.0.1", {}, true},
      {"10.1.2.3", {}, false},
      {"192.168.1.10", {}, false},
      {"2001:db8::1", {}, false},
      {"::ffff:10.1.2.3", {}, false},
      {"128.0.0.1", {}, false},
      {"10.1.2.3", {"10.0.0.0/8"}, true},
      {"::ffff:10.1.2.3", {"10.0.0.0/8"}, true},
      {"11.1.2.3", {"10.0.0.0/8"}, false},
      {"192.168.1.10", {"192.168.1.10"}, true},
      {"192.168.1.11", {"192.168.1.10"}, false},
      // A prefix that ends inside a byte.
      {"172.31.255.1", {"172.16.0.0/12"}, true},
      {"172.32.0.1", {"172.16.0.0/12"}, false},
      {"203.0.113.9", {"0.0.0.0/0"}, true},
      {"2001:db8::1", {"0.0.0.0/0"}, false},
      {"2001:db8:0:1::5", {"2001:db8::/32"}, true},
      {"2001:db9::1", {"2001:db8::/32"}, false},
      {"2001:db8::1", {"10.0.0.0/8", "2001:db8::/32"}, true},
      // Not an address: a host name, an empty peer, garbage.
      {"localhost", {"0.0.0.0/0"}, false},
      {"", {"0.0.0.0/0", "::/0"}, false},
      {"127.0.0.1x", {}, false},
  };
  for (const AccessCase& test : cases) {
    EXPECT_EQ(mayReadStatus(test.peer, addressRanges(test.allowed)), test.may)
        << test.peer << " with " << test.allowed.size() << " ranges";
  }
}

TEST(StatusAccess, RangesThatAreNotOneAreRefusedWithAReason) {
  for (const char* text : {"", "10.0.0.0/", "10.0.0.0/33", "::/129", "10.0.0.0/-1", "10.0.0.0/8x",
                           "example.org", "10.0.0/8", "10.0.0.0/ 8"}) {
    std::string why;
    EXPECT_FALSE(parseAddressRange(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

}  // namespace
}  // namespace duomaze
