// A real duomaze-server behind Debian's nginx with the example site: with nginx named a
// trusted proxy, the limits per address count each player's own address (from the
// X-Forwarded-For nginx appends to), whatever the player wrote in that header himself; without
// it, every player is nginx's address and shares one count.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/NginxSite.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"
#include "support/WebSocketClient.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::freeLoopbackPort;
using testing_support::Nginx;
using testing_support::readWholeFile;
using testing_support::ServerProcess;
using testing_support::siteOnLoopback;
using testing_support::TempFolder;
using testing_support::WebSocketClient;

const std::string kHello = "hello 1 " + std::string(64, 'a');

// A creation through nginx from the loopback address `from`, sending `forged` as its own
// X-Forwarded-For when not empty; the server's first answer.
std::string createFrom(int port, const std::string& from, const std::string& forged) {
  WebSocketClient client;
  client.connectFrom(from);
  if (!forged.empty()) {
    client.addHeader("X-Forwarded-For: " + forged);
  }
  std::string response;
  if (!client.open(static_cast<std::uint16_t>(port), "/play", "duomaze.1", &response)) {
    return "no upgrade: " + response;
  }
  client.sendText(kHello);
  client.sendText("create");
  const auto answer = client.readText(5s);
  return answer.value_or("no answer");
}

struct ProxyCase {
  const char* what;
  std::vector<std::string> trust;
  // What player A's three creations and then player B's one get, by their first word.
  std::vector<std::string> answers;
};

TEST(TrustedProxy, LimitsPerAddressCountEachPlayerBehindNginxOnlyWhenNginxIsTrusted) {
  if (std::string_view(DUOMAZE_NGINX).empty()) {
    GTEST_SKIP() << "nginx is not installed (scripts/deps installs nginx-light)";
  }
  const std::vector<ProxyCase> cases = {
      {"nginx trusted", {"--trusted-proxy", "127.0.0.1"}, {"room", "room", "refused", "room"}},
      {"nobody trusted", {}, {"room", "room", "refused", "refused"}},
  };
  for (const ProxyCase& c : cases) {
    std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--creates-per-minute", "2"};
    arguments.insert(arguments.end(), c.trust.begin(), c.trust.end());
    ServerProcess server(arguments);
    const int serverPort = server.port();
    ASSERT_NE(serverPort, 0) << server.errors();
    const int port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    const TempFolder proxyFolder;
    Nginx nginx(proxyFolder, siteOnLoopback(port, serverPort, serverPort), port);
    ASSERT_TRUE(nginx.ready()) << nginx.errors() << readWholeFile(proxyFolder.path() / "error.log");

    // Player A names someone else each time; only what nginx saw counts.
    std::vector<std::string> answers;
    for (const char* forged : {"", "127.0.0.4", "127.0.0.5, 127.0.0.3"}) {
      answers.push_back(createFrom(port, "127.0.0.2", forged));
    }
    answers.push_back(createFrom(port, "127.0.0.3", ""));
    ASSERT_EQ(answers.size(), c.answers.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].substr(0, answers[i].find(' ')), c.answers[i])
          << c.what << ", creation " << i + 1 << ": " << answers[i];
    }
    EXPECT_NE(answers[2].find("too many new rooms from your address"), std::string::npos)
        << c.what << ": " << answers[2];

    EXPECT_EQ(server.stop(), 0) << server.errors();
    const std::string log = server.errors();
    const bool trusted = !c.trust.empty();
    for (const char* player : {"127.0.0.2", "127.0.0.3"}) {
      EXPECT_EQ(log.find(std::string(" from ") + player + " via 127.0.0.1") != std::string::npos,
                trusted)
          << c.what << "\n"
          << log;
    }
    EXPECT_EQ(log.find("198.51.100."), std::string::npos) << c.what << "\n" << log;
  }
}

}  // namespace
}  // namespace duomaze
