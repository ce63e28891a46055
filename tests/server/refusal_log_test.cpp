// Requests a real duomaze-server refuses before any WebSocket opens (another path, another
// subprotocol, a page it does not serve) get an HTTP status with a short reason, and each is one
// line of the server's log naming whom it came from: the peer, or the client a trusted proxy
// named. A connection that opens is one line with its address too, so that the lobby's later
// refusals of it ("connection N refused: ...") lead back to an address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/HttpGet.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"
#include "support/WebSocketClient.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::httpGet;
using testing_support::ServerProcess;
using testing_support::TempFolder;
using testing_support::WebSocketClient;

struct RefusalCase {
  const char* what;
  std::string from;
  // Empty: a plain GET; otherwise the upgrade's subprotocol list ("-": none).
  std::string subprotocol;
  std::string path;
  std::vector<std::string> headers;
  // The start of the answer's status line, and a part of it (empty: nothing to look for).
  std::string status;
  std::string reason;
  // The line the server's log must hold.
  std::string logLine;
};

TEST(RefusalLog, EachRefusalBeforeTheWebSocketIsAnHttpAnswerAndOneLogLineWithTheAddress) {
  // 127.0.4.9 stands for a proxy in front.
  ServerProcess server({"--listen", "127.0.0.1:0", "--trusted-proxy", "127.0.4.9"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  const std::vector<RefusalCase> cases = {
      {"a page without --web",
       "127.0.4.1",
       "",
       "/index.html",
       {},
       "HTTP/1.1 404",
       "WebSocket at /play",
       "refused a request for /index.html from 127.0.4.1: 404"},
      {"a WebSocket at another path",
       "127.0.4.2",
       "duomaze.1",
       "/chat",
       {},
       "HTTP/1.0 404",
       "",
       "refused a WebSocket at /chat from 127.0.4.2: 404"},
      {"another subprotocol",
       "127.0.4.3",
       "chat",
       "/play",
       {},
       "HTTP/1.0 400",
       "",
       "refused a WebSocket at /play without the subprotocol duomaze.1 from 127.0.4.3: 400"},
      {"a later version of the protocol",
       "127.0.4.4",
       "duomaze.2, duomaze.10",
       "/play",
       {},
       "HTTP/1.0 400",
       "",
       "refused a WebSocket at /play without the subprotocol duomaze.1 from 127.0.4.4: 400"},
      {"no subprotocol",
       "127.0.4.5",
       "-",
       "/play",
       {},
       "HTTP/1.0 400",
       "",
       "refused a WebSocket at /play without the subprotocol duomaze.1 from 127.0.4.5: 400"},
      {"an untrusted peer names another client",
       "127.0.4.6",
       "chat",
       "/play",
       {"X-Forwarded-For: 198.51.100.6"},
       "HTTP/1.0 400",
       "",
       "without the subprotocol duomaze.1 from 127.0.4.6: 400"},
      {"a trusted proxy names its client",
       "127.0.4.9",
       "duomaze.1",
       "/chat",
       {"X-Forwarded-For: 198.51.100.7"},
       "HTTP/1.0 404",
       "",
       "refused a WebSocket at /chat from 198.51.100.7 via 127.0.4.9: 404"},
      {"a trusted proxy names no client",
       "127.0.4.9",
       "duomaze.1",
       "/chat",
       {},
       "HTTP/1.0 404",
       "",
       "refused a WebSocket at /chat from 127.0.4.9 (a trusted proxy that sent no "
       "X-Forwarded-For): 404"},
      {"the subprotocol among others is let in",
       "127.0.4.7",
       "chat, duomaze.1",
       "/play",
       {},
       "HTTP/1.1 101",
       "",
       "from 127.0.4.7"},
  };
  for (const RefusalCase& c : cases) {
    std::string answer;
    if (c.subprotocol.empty()) {
      answer = httpGet(port, c.path, c.from);
    } else {
      WebSocketClient client;
      client.connectFrom(c.from);
      for (const std::string& line : c.headers) {
        client.addHeader(line);
      }
      client.open(port, c.path, c.subprotocol == "-" ? "" : c.subprotocol, &answer);
    }
    EXPECT_EQ(answer.rfind(c.status, 0), 0U) << c.what << ":\n" << answer;
    EXPECT_NE(answer.find(c.reason), std::string::npos) << c.what << ":\n" << answer;
  }
  // A page of another site gets its line over the socket, and the log both lines.
  WebSocketClient stranger;
  stranger.connectFrom("127.0.4.8");
  stranger.addHeader("Origin: http://evil.example");
  ASSERT_TRUE(stranger.open(port));
  EXPECT_EQ(stranger.waitFor("refused ", 3s).value_or("nothing"),
            "refused pages of http://evil.example may not play on this server");

  EXPECT_EQ(server.stop(), 0) << server.errors();
  const std::string log = server.errors();
  for (const RefusalCase& c : cases) {
    EXPECT_NE(log.find(c.logLine), std::string::npos) << c.what << "\n" << log;
  }
  EXPECT_NE(log.find("from 127.0.4.8\n"), std::string::npos) << log;
  EXPECT_NE(log.find("refused: pages of http://evil.example"), std::string::npos) << log;
  EXPECT_EQ(log.find("198.51.100.6"), std::string::npos) << log;
}

// With --web every path but /play is a file, and the upgrades are still checked first.
TEST(RefusalLog, UpgradesAreCheckedBeforeTheWebFolderToo) {
  const TempFolder web;
  web.write("index.html", "<p>duomaze</p>");
  ServerProcess server({"--listen", "127.0.0.1:0", "--web", web.path().string()});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  struct Upgrade {
    std::string path;
    std::string subprotocol;
    std::string status;
  };
  for (const Upgrade& u : {Upgrade{"/index.html", "duomaze.1", "HTTP/1.0 404"},
                           Upgrade{"/play", "chat", "HTTP/1.0 400"},
                           Upgrade{"/play?room=ABCD2345", "duomaze.1", "HTTP/1.1 101"}}) {
    WebSocketClient client;
    std::string answer;
    client.open(port, u.path, u.subprotocol, &answer);
    EXPECT_EQ(answer.rfind(u.status, 0), 0U) << u.path << ":\n" << answer;
  }
  EXPECT_EQ(httpGet(port, "/index.html", "127.0.0.1").rfind("HTTP/1.1 200", 0), 0U);
  EXPECT_EQ(server.stop(), 0) << server.errors();
  const std::string log = server.errors();
  for (const char* line : {"refused a WebSocket at /index.html from 127.0.0.1: 404",
                           "refused a WebSocket at /play without the subprotocol duomaze.1 from "
                           "127.0.0.1: 400",
                           "connection 1 from 127.0.0.1"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

}  // namespace
}  // namespace duomaze
