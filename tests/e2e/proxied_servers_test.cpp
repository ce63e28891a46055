// Two real duomaze-server processes behind Debian's nginx, configured by the example site the
// package ships: rooms created through the one address land on both servers, each code names
// the server that holds it, and the joins find their rooms through the same address.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/NginxSite.h"
#include "support/OnlineSeat.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::createdRoomCode;
using testing_support::freeLoopbackPort;
using testing_support::Nginx;
using testing_support::readWholeFile;
using testing_support::ServerProcess;
using testing_support::siteOnLoopback;
using testing_support::TempFolder;
using Seat = testing_support::OnlineSeat;

constexpr auto kGameTime = 60s;
constexpr auto kAnswerTime = 20s;

// The site with server A out of the creations, as an operator drains a server: its rooms play
// on to their ends, new rooms go to the others.
std::string drainedOfA(std::string site, int portA) {
  const std::size_t group = site.find("upstream duomaze_any {");
  const std::string line = "    server 127.0.0.1:" + std::to_string(portA) + ";\n";
  const std::size_t at = site.find(line, group);
  if (group != std::string::npos && at != std::string::npos) {
    site.erase(at, line.size());
  }
  return site;
}

// Waits until `text` is in the server's log; whether it came in time.
bool logged(const ServerProcess& server, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
  while (server.errors().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The rooms start, nginx goes and comes back with server A drained (every link is cut), and
// each seat comes back to the server holding its room: the joiner because its code was in its
// URL from the start, the creator because it named the room once the server gave it one. A
// creator that came back without its room would be sent where creations go, server B alone.
TEST(ProxiedServers, RoomsOfTwoServersArePlayedThroughOneNginxByTheirCodesLetter) {
  if (std::string_view(DUOMAZE_NGINX).empty()) {
    GTEST_SKIP() << "nginx is not installed (scripts/deps installs nginx-light)";
  }
  TempFolder scratch;
  const std::map<char, std::filesystem::path> logs{{'A', scratch.path() / "logs-a"},
                                                   {'B', scratch.path() / "logs-b"}};
  for (const auto& [letter, folder] : logs) {
    std::filesystem::create_directories(folder);
  }
  ServerProcess serverA(
      {"--listen", "127.0.0.1:0", "--code-prefix", "A", "--record-dir", logs.at('A').string()});
  ServerProcess serverB(
      {"--listen", "127.0.0.1:0", "--code-prefix", "B", "--record-dir", logs.at('B').string()});
  const std::map<char, ServerProcess*> servers{{'A', &serverA}, {'B', &serverB}};
  const int portA = serverA.port();
  const int portB = serverB.port();
  ASSERT_NE(portA, 0) << serverA.errors();
  ASSERT_NE(portB, 0) << serverB.errors();
  const int port = freeLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string site = siteOnLoopback(port, portA, portB);
  const TempFolder proxyFolder;
  auto nginx = std::make_unique<Nginx>(proxyFolder, site, port);
  ASSERT_TRUE(nginx->ready()) << nginx->errors() << readWholeFile(proxyFolder.path() / "error.log");
  const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";

  // Two creations in turn: nginx spreads them over both servers.
  Seat creatorOne(scratch, "creator1", {"--server", url, "--create", "--speed", "400000"},
                  "3 left\n6 up\n");
  const std::string codeOne = createdRoomCode(creatorOne, kAnswerTime);
  ASSERT_FALSE(codeOne.empty()) << creatorOne.process().errors();
  Seat creatorTwo(scratch, "creator2", {"--server", url, "--create", "--speed", "400000"},
                  "3 right\n5 down\n");
  const std::string codeTwo = createdRoomCode(creatorTwo, kAnswerTime);
  ASSERT_FALSE(codeTwo.empty()) << creatorTwo.process().errors();
  EXPECT_EQ((std::set<char>{codeOne.front(), codeTwo.front()}), (std::set<char>{'A', 'B'}))
      << codeOne << " " << codeTwo;

  // The joins come through the same address and reach the servers that hold their rooms.
  // 40 ms a pass: the games go on for seconds, long after nginx came back.
  Seat joinerOne(scratch, "joiner1", {"--server", url, "--join", codeOne}, "4 a\n80 esc\n");
  Seat joinerTwo(scratch, "joiner2", {"--server", url, "--join", codeTwo}, "4 w\n80 esc\n");
  for (const std::string& code : {codeOne, codeTwo}) {
    const std::string shown = code.substr(0, 4) + "-" + code.substr(4);
    ASSERT_TRUE(logged(*servers.at(code.front()), "room " + shown + ": started"))
        << servers.at(code.front())->errors();
  }
  nginx.reset();
  const std::string drained = drainedOfA(site, portA);
  ASSERT_NE(drained, site);
  nginx = std::make_unique<Nginx>(proxyFolder, drained, port);
  ASSERT_TRUE(nginx->ready()) << nginx->errors();
  for (const std::string& code : {codeOne, codeTwo}) {
    const std::string shown = code.substr(0, 4) + "-" + code.substr(4);
    for (const char* seat : {"player 1 rejoined", "player 2 rejoined"}) {
      EXPECT_TRUE(logged(*servers.at(code.front()), "room " + shown + ": " + seat))
          << servers.at(code.front())->errors();
    }
  }
  for (Seat* seat : {&creatorOne, &creatorTwo, &joinerOne, &joinerTwo}) {
    EXPECT_EQ(seat->process().wait(kGameTime), 0) << seat->process().errors();
  }
  EXPECT_EQ(joinerOne.trace(), creatorOne.trace());
  EXPECT_EQ(joinerTwo.trace(), creatorTwo.trace());
  EXPECT_NE(creatorOne.trace(), creatorTwo.trace());

  for (const std::string& code : {codeOne, codeTwo}) {
    const char holder = code.front();
    const char other = holder == 'A' ? 'B' : 'A';
    const std::string shown = code.substr(0, 4) + "-" + code.substr(4);
    EXPECT_NE(servers.at(holder)->errors().find("room " + shown + ": joined"), std::string::npos)
        << servers.at(holder)->errors();
    EXPECT_EQ(servers.at(other)->errors().find(shown), std::string::npos)
        << servers.at(other)->errors();
    EXPECT_TRUE(std::filesystem::exists(logs.at(holder) / (code + ".keys"))) << code;
    EXPECT_FALSE(std::filesystem::exists(logs.at(other) / (code + ".keys"))) << code;
  }
  EXPECT_EQ(serverA.stop(), 0);
  EXPECT_EQ(serverB.stop(), 0);
}

}  // namespace
}  // namespace duomaze
