/*
 * Checks three things: the parsing of an address:port listen text, the URL authority rebuilt from
 * a parsed address and a port, and the reason a bind would fail. Parsing reports why it refused
 * through a string the caller passes in.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ListenAddress.h"

namespace duomaze {
namespace {

struct GoodAddress {
  const char* text;
  ListenAddress address;
  const char* authority;
};

TEST(ListenAddress, ReadsNumericAddressesAndPorts) {
  // The boolean is true for the bracketed IPv6 forms, and the authority puts the brackets back;
  // port 0 is accepted.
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
  // The texts refused here include a missing port, an empty or out-of-range port, a leading zero,
  // a host name, unbracketed IPv6, IPv4 in brackets, no colon after the bracket, a sign or stray
  // character in the port, and a space.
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

TEST(ListenAddress, BindProblemGivesTheSystemsReason) {
  // Binding to port 0 lets the kernel pick a free loopback port; getsockname reads back which one,
  // so bindProblem is tried on a port that stays taken while this socket listens.
  const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in place{};
  place.sin_family = AF_INET;
  place.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&place), sizeof place), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof place;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&place), &length);
  const std::uint16_t port = ntohs(place.sin_port);
  EXPECT_EQ(bindProblem({"127.0.0.1", false, port}), "Address already in use");
  EXPECT_EQ(bindProblem({"127.0.0.1", false, 0}), std::nullopt);
  ::close(taken);
}

}  // namespace
}  // namespace duomaze
