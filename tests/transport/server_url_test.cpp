/*
 * Tests the parsing of a server address given by a player into a ServerUrl, plus its Host header
 * and written form, all driven by tables. The accepted cases show that ws, wss, http and https are
 * taken in any letter case, and that https and wss set the secure flag. Ports default to 80 or
 * 443, and an empty path or "/" becomes /play. IPv6 hosts are stored without brackets, queries are
 * kept and fragments dropped. The Host header includes the port only when it differs from the
 * scheme's default.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transport/ServerUrl.h"

namespace duomaze {
namespace {

struct UrlCase {
  // Input text, then the expected ServerUrl as a secure flag, host, port and path in that order,
  // then the expected Host header.
  const char* text;
  ServerUrl url;
  const char* header;
};

TEST(ServerUrl, ReadsEveryFormAPlayerMayGive) {
  const std::vector<UrlCase> cases{
      {"ws://127.0.0.1:8080/play", {false, "127.0.0.1", 8080, "/play"}, "127.0.0.1:8080"},
      {"ws://example.org", {false, "example.org", 80, "/play"}, "example.org"},
      {"wss://example.org/", {true, "example.org", 443, "/play"}, "example.org"},
      {"wss://example.org:443/games/duomaze",
       {true, "example.org", 443, "/games/duomaze"},
       "example.org"},
      // The page's address names the same server.
      {"http://localhost:9000/", {false, "localhost", 9000, "/play"}, "localhost:9000"},
      {"https://Game.Example.org", {true, "Game.Example.org", 443, "/play"}, "Game.Example.org"},
      {"HTTPS://example.org:8443", {true, "example.org", 8443, "/play"}, "example.org:8443"},
      {"ws://[::1]:5000/play", {false, "::1", 5000, "/play"}, "[::1]:5000"},
      {"wss://[2001:db8::7]", {true, "2001:db8::7", 443, "/play"}, "[2001:db8::7]"},
      {"ws://h:1/?x=1#room", {false, "h", 1, "/play?x=1"}, "h:1"},
      {"ws://h:65535/a?b", {false, "h", 65535, "/a?b"}, "h:65535"},
  };
  for (const UrlCase& one : cases) {
    std::string why;
    const std::optional<ServerUrl> url = parseServerUrl(one.text, &why);
    // ASSERT stops at the first refused form and prints the reason parseServerUrl gave.
    ASSERT_TRUE(url) << one.text << ": " << why;
    EXPECT_EQ(*url, one.url) << one.text;
    EXPECT_EQ(hostHeader(*url), one.header) << one.text;
  }
}

TEST(ServerUrl, RefusesWhatNamesNoServerSayingWhy) {
  // Each refusal must write a reason into why. Only a substring is matched, so wording may grow
  // around the listed phrase.
  const std::vector<std::pair<const char*, const char*>> cases{
      {"", "expected ws://"},
      {"example.org:80", "expected ws://"},
      {"ftp://example.org", "scheme must be ws, wss, http or https"},
      {"ws://", "names no server"},
      {"ws://:80/play", "names no server"},
      {"ws://host:/play", "port is missing"},
      {"ws://host:0", "from 1 to 65535"},
      {"ws://host:65536", "from 1 to 65535"},
      {"ws://host:80x", "from 1 to 65535"},
      {"ws://host:-1", "from 1 to 65535"},
      {"ws://user:pw@host", "user name or password"},
      {"ws://ho st", "blanks"},
      {"ws://host/\tplay", "blanks"},
      {"ws://::1/play", "goes in brackets"},
      {"ws://[::1/play", "IPv6 address in brackets"},
      {"ws://[host]:80", "IPv6 address in brackets"},
      {"ws://[::1]x", "only \":PORT\""},
      {"ws://[::1]:", "port is missing"},
      {"ws://ex_ample.org", "not a host name"},
  };
  for (const auto& [text, reason] : cases) {
    std::string why;
    EXPECT_FALSE(parseServerUrl(text, &why)) << text;
    EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
  }
}

TEST(ServerUrl, WritesItselfBackAsTheSocketsAddress) {
  // Writing back turns http and https into ws and wss. It keeps the /play default, omits the
  // default port, and puts brackets back around an IPv6 host.
  EXPECT_EQ(formatServerUrl(*parseServerUrl("https://example.org")), "wss://example.org/play");
  EXPECT_EQ(formatServerUrl(*parseServerUrl("http://[::1]:7000/x")), "ws://[::1]:7000/x");
}

}  // namespace
}  // namespace duomaze
