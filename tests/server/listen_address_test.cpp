#include <gtest/gtest.h>

#include "ListenAddress.h"

namespace duomaze {
namespace {

struct GoodAddress {
  const char* text;
  ListenAddress address;
  const char* authority;
};

TEST(ListenAddress, ReadsNumericAddressesAndPorts) {
  const GoodAddress cases[] = {
      {"127.0.0.1:8080", {"127.0.0.1", false, 8080}, "127.0.0.1:8080"},
      {"0.0.0.0:0", {"0.0.0.0", false, 0}, "0.0.0.0:0"},
      {"[::1]:443", {"::1", true, 443}, "[::1]:443"},
      {"[::]:65535", {"::", true, 65535}, "[::]:65535"},
  };
  for (const GoodAddress& good : cases) {
    std::string why;
    const auto parsed = parseListenAddress(good.text, &why);
    ASSERT_TRUE(parsed) << good.text << ": " << why;
    EXPECT_EQ(*parsed, good.address) << good.text;
    EXPECT_EQ(urlAuthority(*parsed, parsed->port), good.authority);
  }
}

TEST(ListenAddress, RefusesWhatIsNotAddrPort) {
  const char* const cases[] = {
      "",         "8080",           "127.0.0.1",    "127.0.0.1:",     "127.0.0.1:65536",
      ":8080",    "localhost:8080", "::1:8080",     "[::1]8080",      "127.0.0.1:08080",
      "1.2.3:80", "127.0.0.1:-1",   "127.0.0.1:8x", "[127.0.0.1]:80", "127.0.0.1: 80",
  };
  for (const char* text : cases) {
    std::string why;
    EXPECT_FALSE(parseListenAddress(text, &why)) << text;
    EXPECT_NE(why.find(text), std::string::npos) << "the message names the text: " << why;
  }
}

TEST(ListenAddress, AuthorityCarriesTheRealPort) {
  const ListenAddress asked{"::1", true, 0};
  EXPECT_EQ(urlAuthority(asked, 41234), "[::1]:41234");
}

}  // namespace
}  // namespace duomaze
