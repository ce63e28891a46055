// Two real duomaze-server processes behind Debian's nginx, configured by the example site the
// package ships: rooms created through the one address land on both servers, each code names
// the server that holds it, and the joins find their rooms through the same address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/OnlineSeat.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::createdRoomCode;
using testing_support::readWholeFile;
using testing_support::ServerProcess;
using testing_support::TempFolder;
using Seat = testing_support::OnlineSeat;

constexpr auto kGameTime = 60s;
constexpr auto kAnswerTime = 20s;

// A port no one listens on now: the kernel's pick for a socket bound to port 0, closed again.
int freeLoopbackPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (socket >= 0 && ::bind(socket, generic, sizeof address) == 0 &&
      ::getsockname(socket, generic, &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (socket >= 0) {
    ::close(socket);
  }
  return port;
}

bool acceptsConnections(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  const bool connected =
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return connected;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The shipped site on loopback: plain HTTP on `port` instead of TLS on 443 (the certificate is
// the operator's), the two servers' real ports, and no redirecting server on port 80.
std::string siteOnLoopback(int port, int portA, int portB) {
  std::string site = readWholeFile(DUOMAZE_NGINX_SITE);
  site = site.substr(0, site.find("# Plain HTTP only"));
  replaceAll(site, "127.0.0.1:8081", "127.0.0.1:" + std::to_string(portA));
  replaceAll(site, "127.0.0.1:8082", "127.0.0.1:" + std::to_string(portB));
  site = std::regex_replace(site, std::regex("\n *listen 443 ssl;"),
                            "\n    listen 127.0.0.1:" + std::to_string(port) + ";");
  site = std::regex_replace(site, std::regex("\n *(listen \\[::\\]|ssl_)[^\n]*"), "");
  return site;
}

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

// nginx in the foreground with everything it writes inside `folder`; stopped (its master stops
// the workers) when the object goes.
class Nginx {
 public:
  Nginx(const TempFolder& folder, const std::string& site, int port)
      : port_(port),
        process_(command(folder, site), folder.path() / "nginx.out", folder.path() / "nginx.err") {}
  // SIGTERM: nginx closes every connection at once, as a restart of the proxy does.
  ~Nginx() {
    if (process_.started()) {
      process_.signal(SIGTERM);
      process_.wait(10s);
    }
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;
  Nginx(Nginx&&) = delete;
  Nginx& operator=(Nginx&&) = delete;

  // Whether it listens within the time.
  bool ready() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (acceptsConnections(port_)) {
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  [[nodiscard]] std::string errors() const { return process_.errors(); }

 private:
  // Writes the site and a configuration around it; the command that runs them.
  static std::vector<std::string> command(const TempFolder& folder, const std::string& site) {
    const std::string dir = folder.path().string();
    folder.write("site.conf", site);
    std::string text = "worker_processes 1;\npid " + dir + "/nginx.pid;\nerror_log " + dir +
                       "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log " +
                       dir + "/access.log;\n";
    for (const std::string temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      text += "  " + temp + "_temp_path " + dir + "/" + temp + ";\n";
    }
    text += "  include " + dir + "/site.conf;\n}\n";
    const std::filesystem::path config = folder.write("nginx.conf", text);
    return {DUOMAZE_NGINX,   "-p", dir,          "-e", dir + "/error.log", "-c",
            config.string(), "-g", "daemon off;"};
  }

  int port_;
  ChildProcess process_;
};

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
