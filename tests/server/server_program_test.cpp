// duomaze-server as a program: its first line, the page's files, WebSocket rooms, connections
// that break the protocol, the end on a signal with the key logs complete.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/HttpGet.h"
#include "support/Replay.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"
#include "support/WebSocketClient.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::httpGet;
using testing_support::readWholeFile;
using testing_support::ServerProcess;
using testing_support::TempFolder;
using testing_support::WebSocketClient;

// Any digest will do, as long as both seats send the same one.
const std::string kHello = "hello 1 " + std::string(64, 'a');
// 500000 counting steps of 100 ns: a pass every 50 ms.
const std::string kReady = "ready 500000";

// Splits on '\n'. A last line without a newline is kept, and a trailing newline adds no empty
// line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Finds the first header with this name, matched case-insensitively, and returns its value without
// leading spaces, or "" when it is absent. Requiring CRLF before the name keeps the status line
// from matching. The name goes into the pattern as it is.
std::string headerValue(const std::string& answer, const std::string& name) {
  const std::regex header("\r\n" + name + ": *([^\r]*)\r\n", std::regex::icase);
  std::smatch match;
  return std::regex_search(answer, match, header) ? match[1].str() : "";
}

// Everything after the blank line that ends the headers, or "" when there is none.
std::string bodyOf(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// Two seats of one room, both past `start`.
struct PlayingRoom {
  // The seat that creates the room.
  WebSocketClient seat1;
  // The seat that joins by code.
  WebSocketClient seat2;
  // The eight-character code from seat 1's room answer.
  std::string code;
  // Seat 2's token, the last word of its room answer, needed to rejoin after a cut.
  std::string token2;
  // The last pass each seat received.
  std::array<int, 2> lastPass{};
};

// Takes both seats through the lobby in order: both upgrades, then hello and create on seat 1,
// then hello and join on seat 2, then seat 1 is told "joined", then ready from both and a start
// line on each. The first mismatch returns a failure naming that step, so an ASSERT on the result
// shows where the lobby went wrong.
testing::AssertionResult openRoom(std::uint16_t port, PlayingRoom& room) {
  if (!room.seat1.open(port) || !room.seat2.open(port)) {
    return testing::AssertionFailure() << "the WebSocket upgrade failed";
  }
  room.seat1.sendText(kHello);
  room.seat1.sendText("create");
  const auto created = room.seat1.waitFor("room ");
  static const std::regex answer("room ([2-9A-HJ-NP-Z]{8}) 1 ([0-9a-f]{32})");
  std::smatch match;
  if (!created || !std::regex_match(*created, match, answer)) {
    return testing::AssertionFailure() << "create got " << created.value_or("nothing");
  }
  room.code = match[1].str();
  room.seat2.sendText(kHello);
  room.seat2.sendText("join " + room.code);
  const auto joined = room.seat2.waitFor("room ");
  // rfind at position 0 tests for a prefix: the answer must name the same room and seat 2.
  if (!joined || joined->rfind("room " + room.code + " 2 ", 0) != 0) {
    return testing::AssertionFailure() << "join got " << joined.value_or("nothing");
  }
  // The token is whatever follows the last space.
  room.token2 = joined->substr(joined->rfind(' ') + 1);
  if (!room.seat1.waitFor("joined")) {
    return testing::AssertionFailure() << "seat 1 was not told of seat 2";
  }
  room.seat1.sendText(kReady);
  room.seat2.sendText(kReady);
  for (WebSocketClient* seat : {&room.seat1, &room.seat2}) {
    const auto start = seat->waitFor("start ");
    // Both seats must get exactly this start line for the kReady they sent.
    if (!start || *start != "start 50000 1") {
      return testing::AssertionFailure() << "start got " << start.value_or("nothing");
    }
  }
  return testing::AssertionSuccess();
}

// Plays on as both games would: each seat takes its passes in order and answers each with its
// state hash (the same on both seats), and pings now and then, until both have `count` more
// passes or time is up. A paused room resumes on the way.
testing::AssertionResult playPasses(PlayingRoom& room, int count,
                                    std::chrono::seconds limit = 10s) {
  // Targets count from the passes each seat has already seen, so several calls can follow one
  // another on the same room.
  const std::array<int, 2> target{room.lastPass[0] + count, room.lastPass[1] + count};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::array<WebSocketClient*, 2> seats{&room.seat1, &room.seat2};
  // The first ping goes out on the first turn of the loop.
  auto nextPing = std::chrono::steady_clock::now();
  while (room.lastPass[0] < target[0] || room.lastPass[1] < target[1]) {
    // Silence while the clock stands still (a pause) would read as a lost link.
    if (std::chrono::steady_clock::now() >= nextPing) {
      room.seat1.sendText("ping");
      room.seat2.sendText("ping");
      // Adding to the schedule rather than to now keeps one ping every 500 ms on average, even
      // when a turn runs long.
      nextPing += 500ms;
    }
    // Checked on every turn, so a server that goes quiet ends the loop with the counts reached so
    // far in the message.
    if (std::chrono::steady_clock::now() > deadline) {
      return testing::AssertionFailure()
             << "passes " << room.lastPass[0] << " and " << room.lastPass[1] << " after "
             << limit.count() << " s, not " << target[0] << " and " << target[1];
    }
    for (std::size_t seat = 0; seat < seats.size(); ++seat) {
      // Each seat gets up to 20 ms per turn, and any line that is not a pass is skipped.
      const auto text = seats[seat]->readText(20ms);
      if (!text || text->rfind("pass ", 0) != 0) {
        continue;
      }
      // stoi reads the number that follows the five-character "pass " prefix.
      const int number = std::stoi(text->substr(5));
      // Passes must come one by one on each seat, with no gap and no repeat.
      if (number != room.lastPass[seat] + 1) {
        return testing::AssertionFailure()
               << "seat " << seat + 1 << ": pass " << number << " after " << room.lastPass[seat];
      }
      room.lastPass[seat] = number;
      // Both seats send the same hash for each pass, so the server sees the games agree.
      seats[seat]->sendText("hash " + std::to_string(number) + " 1 0000beef");
    }
  }
  return testing::AssertionSuccess();
}

TEST(ServerProgram, FirstLineNamesTheRealPort) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  // Port 0 lets the system pick a free port, and the real one is read back from the first line
  // printed.
  const std::string first = server.firstLine();
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << "first line: " << first;
  EXPECT_NE(port, 8080);
  // Without --web nothing is served but the games; the port answers all the same.
  const std::string answer = httpGet(port, "/");
  // rfind at 0 checks that the answer starts with a 404 status.
  EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0U) << answer;
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, ServesTheWebFolderWithTheTypesBrowsersNeed) {
  const TempFolder web;
  // Eight bytes that include NULs. Passing the length keeps them, where a C string would stop at
  // the first NUL.
  const std::string wasm("\0asm\1\0\0\0", 8);
  web.write("index.html", "<!doctype html><title>duomaze</title>\n");
  web.write("duomaze.js", "console.log('duomaze');\n");
  web.write("duomaze.wasm", wasm);
  web.write("data/lvl01.dat", "level bytes\n");
  ServerProcess server({"--listen", "127.0.0.1:0", "--web", web.path().string()});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  struct File {
    const char* path;
    const char* type;
    std::string body;
  };
  // "/" serves index.html. Each type follows the file's extension, and .dat gets
  // application/octet-stream.
  const File files[] = {
      {"/", "text/html", "<!doctype html><title>duomaze</title>\n"},
      {"/index.html", "text/html", "<!doctype html><title>duomaze</title>\n"},
      {"/duomaze.js", "text/javascript", "console.log('duomaze');\n"},
      {"/duomaze.wasm", "application/wasm", wasm},
      {"/data/lvl01.dat", "application/octet-stream", "level bytes\n"},
  };
  for (const File& file : files) {
    const std::string answer = httpGet(port, file.path);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0U) << file.path << ": " << answer;
    EXPECT_EQ(headerValue(answer, "content-type"), file.type) << file.path;
    EXPECT_EQ(bodyOf(answer), file.body) << file.path;
  }
  // An unknown file, the WebSocket path asked for without an upgrade, and a path that climbs out
  // of the folder each get 404.
  for (const char* missing : {"/missing.html", "/play", "/../../etc/passwd"}) {
    const std::string answer = httpGet(port, missing);
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0U) << missing << ": " << answer;
  }
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, OpensWebSocketsOnlyAtPlayWithTheSubprotocol) {
  const TempFolder web;
  web.write("index.html", "page\n");
  ServerProcess server({"--listen", "127.0.0.1:0", "--web", web.path().string()});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  struct Upgrade {
    const char* path;
    const char* subprotocol;
    bool opens;
  };
  // Only /play with exactly duomaze.1 opens. No subprotocol, another version, duomaze-events,
  // other paths, and a longer path under /play are all refused.
  const Upgrade upgrades[] = {
      {"/play", "duomaze.1", true},        {"/play", "", false},
      {"/play", "duomaze.2", false},       {"/", "duomaze.1", false},
      {"/index.html", "duomaze.1", false}, {"/play/x", "duomaze.1", false},
      {"/play", "duomaze-events", false},
  };
  for (const Upgrade& upgrade : upgrades) {
    WebSocketClient client;
    std::string response;
    EXPECT_EQ(client.open(port, upgrade.path, upgrade.subprotocol, &response), upgrade.opens)
        << upgrade.path << " " << upgrade.subprotocol << ": " << response;
    if (upgrade.opens) {
      // An accepted upgrade names the subprotocol in its answer.
      EXPECT_NE(response.find("duomaze.1"), std::string::npos) << response;
    }
  }
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, TwoSeatsGetTheRoomAndThePasses) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  PlayingRoom room;
  ASSERT_TRUE(openRoom(port, room));
  EXPECT_TRUE(playPasses(room, 5));
  // Stopping first means standard error holds the complete log before it is read.
  EXPECT_EQ(server.stop(), 0);
  // Every line on standard error is one stamped event.
  const std::vector<std::string> lines = linesOf(server.errors());
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \S.*)")))
        << line;
  }
  // Only the first four characters of the code are looked for, so it does not matter how the log
  // writes the rest of the code.
  EXPECT_NE(server.errors().find(room.code.substr(0, 4)), std::string::npos) << server.errors();
}

TEST(ServerProgram, ABrokenMessageClosesOnlyItsConnection) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  PlayingRoom room;
  ASSERT_TRUE(openRoom(port, room));

  struct Breach {
    const char* what;
    std::vector<WebSocketClient::Frame> frames;
  };
  // 204 bytes, past the 128-byte message limit.
  const std::string longText = "key " + std::string(200, 'a');
  // The fragmented case adds up to 129 bytes, so the limit must apply to the whole message and not
  // to each frame. The other cases break the message rules one at a time: size, frame type, verb,
  // spacing, and characters.
  const Breach breaches[] = {
      {"a message over 128 bytes", {{WebSocketClient::kText, true, longText}}},
      {"129 bytes in fragments",
       {{WebSocketClient::kText, false, std::string(100, 'a')},
        {WebSocketClient::kContinuation, true, std::string(29, 'a')}}},
      {"a megabyte in one frame", {{WebSocketClient::kText, true, std::string(1 << 20, 'a')}}},
      {"a binary message", {{WebSocketClient::kBinary, true, "create"}}},
      {"an unknown verb", {{WebSocketClient::kText, true, "teleport"}}},
      {"a doubled space", {{WebSocketClient::kText, true, "hello  1"}}},
      {"a byte outside printable ASCII", {{WebSocketClient::kText, true, "create\x01"}}},
  };
  // A fresh connection for each breach sends a valid hello first, so the close comes from the
  // breach itself.
  for (const Breach& breach : breaches) {
    WebSocketClient intruder;
    ASSERT_TRUE(intruder.open(port)) << breach.what;
    intruder.sendText(kHello);
    for (const auto& frame : breach.frames) {
      intruder.sendFrame(frame.opcode, frame.payload, frame.final);
    }
    // 1008 is the WebSocket close code for a policy violation.
    EXPECT_EQ(intruder.waitForClose(), 1008) << breach.what;
    // The room next door plays on.
    EXPECT_TRUE(playPasses(room, 2)) << breach.what;
  }
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, FramesThatBreakWebSocketItselfEndOnlyTheirConnection) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  PlayingRoom room;
  ASSERT_TRUE(openRoom(port, room));
  struct Hostile {
    const char* what;
    std::string bytes;
  };
  // Raw frame bytes, each case named by its `what`. These break WebSocket framing itself and not
  // the game's messages.
  const Hostile cases[] = {
      {"a reserved opcode", std::string("\x83\x80\0\0\0\0", 6)},
      {"reserved bits set", std::string("\xF1\x80\0\0\0\0", 6)},
      {"a control frame over 125 bytes",
       std::string("\x89\xFE\x00\xC8\0\0\0\0", 8) + std::string(200, '\0')},
      {"a fragmented control frame", std::string("\x09\x80\0\0\0\0", 6)},
      {"a continuation with nothing to continue", std::string("\x80\x80\0\0\0\0", 6)},
      // Nothing waits for the rest: the start of it is over-long already.
      {"a length of 2^63 - 1",
       std::string("\x81\xFF\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0", 14) + std::string(200, 'a')},
  };
  for (const Hostile& hostile : cases) {
    WebSocketClient intruder;
    ASSERT_TRUE(intruder.open(port)) << hostile.what;
    intruder.sendText(kHello);
    intruder.sendRaw(hostile.bytes);
    // Only the end of the connection is expected here, not a particular close code.
    EXPECT_TRUE(intruder.waitForEnd()) << hostile.what;
    // If this fails, the test stops, instead of each later case waiting out playPasses' ten
    // seconds on a room that is gone.
    ASSERT_TRUE(playPasses(room, 2)) << hostile.what << "\n" << server.errors();
  }
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, ARefusalClosesNormally) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  WebSocketClient client;
  ASSERT_TRUE(client.open(port));
  client.sendText(kHello);
  // The server never made this room, so the join is refused.
  client.sendText("join ABCDEFGH");
  const auto refused = client.waitFor("refused ");
  ASSERT_TRUE(refused);
  // The refusal writes the code as two groups of four joined by a hyphen.
  EXPECT_EQ(*refused, "refused no room ABCD-EFGH");
  // A refusal ends with the normal close code 1000, not the 1008 of a broken message.
  EXPECT_EQ(client.waitForClose(), 1000);
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, ALinkCutMidGameReachesTheLobbyAndARejoinResumes) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  PlayingRoom room;
  ASSERT_TRUE(openRoom(port, room));
  // A few passes first, so the cut comes mid-game.
  ASSERT_TRUE(playPasses(room, 2));
  room.seat2.drop();
  // Seat 1 is told of a pause that names the seat that went.
  const auto pause = room.seat1.waitFor("pause ");
  ASSERT_TRUE(pause);
  EXPECT_NE(pause->find("player 2"), std::string::npos) << *pause;

  WebSocketClient again;
  ASSERT_TRUE(again.open(port));
  again.sendText(kHello);
  // Rejoin names the room, seat 2's token, and the pass it wants next, one after the last it saw.
  again.sendText("rejoin " + room.code + " " + room.token2 + " " +
                 std::to_string(room.lastPass[1] + 1));
  const auto seat = again.waitFor("room ");
  ASSERT_TRUE(seat);
  // The seat answer repeats the same room, seat number and token.
  EXPECT_EQ(*seat, "room " + room.code + " 2 " + room.token2);
  // Both play on: the rejoined seat from the pass after its last, seat 1 after the countdown.
  bool resumed = false;
  int passesAfterResume = 0;
  // Seat 2's passes must carry on right after the last one it saw before the cut.
  int expected2 = room.lastPass[1] + 1;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  auto nextPing = std::chrono::steady_clock::now();
  while (passesAfterResume < 3 && std::chrono::steady_clock::now() < deadline) {
    // Silence while the clock stands still would read as a lost link.
    if (std::chrono::steady_clock::now() >= nextPing) {
      room.seat1.sendText("ping");
      again.sendText("ping");
      nextPing += 500ms;
    }
    if (const auto text = room.seat1.readText(20ms)) {
      resumed = resumed || text->rfind("resume ", 0) == 0;
      if (text->rfind("pass ", 0) == 0) {
        const int number = std::stoi(text->substr(5));
        // Seat 1's passes run on without a gap across the pause.
        EXPECT_EQ(number, room.lastPass[0] + 1);
        room.lastPass[0] = number;
        passesAfterResume += resumed ? 1 : 0;
        room.seat1.sendText("hash " + std::to_string(number) + " 1 0000beef");
      }
    }
    // The rejoined seat gets at most 20 ms per turn as well, and only its pass lines are checked
    // and answered.
    if (const auto text = again.readText(20ms); text && text->rfind("pass ", 0) == 0) {
      const int number = std::stoi(text->substr(5));
      EXPECT_EQ(number, expected2);
      expected2 = number + 1;
      again.sendText("hash " + std::to_string(number) + " 1 0000beef");
    }
  }
  EXPECT_TRUE(resumed);
  EXPECT_EQ(passesAfterResume, 3) << server.errors();
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, SigtermEndsTheRoomsAndCompletesTheKeyLogs) {
  const TempFolder records;
  // One run per signal, sharing the records folder. Each run makes a new room whose key log is
  // checked.
  for (const int signal : {SIGTERM, SIGINT}) {
    ServerProcess server({"--listen", "127.0.0.1:0", "--record-dir", records.path().string()});
    const std::uint16_t port = server.port();
    ASSERT_NE(port, 0) << server.errors();
    PlayingRoom room;
    ASSERT_TRUE(openRoom(port, room));
    // A key press filed before the passes, which must show up in the log as a line containing "
    // up".
    room.seat1.sendText("key up");
    ASSERT_TRUE(playPasses(room, 3));
    // Exit status 0 means the server treats either signal as a normal end.
    EXPECT_EQ(server.stop(signal), 0) << server.errors();
    // The seats are told before the connection goes.
    EXPECT_TRUE(room.seat1.waitFor("over ", 2s));
    const auto log = records.path() / (room.code + ".keys");
    ASSERT_TRUE(std::filesystem::exists(log)) << server.errors();
    const std::vector<std::string> lines = linesOf(readWholeFile(log));
    ASSERT_FALSE(lines.empty());
    // The last line marks the end of the log, so a log cut short fails here.
    EXPECT_EQ(lines.back().rfind("#@ end ", 0), 0U) << lines.back();
    EXPECT_NE(readWholeFile(log).find(" up\n"), std::string::npos) << readWholeFile(log);
  }
}

// Whether a TCP connection to [::1]:port opens.
bool connectsOverIpv6(std::uint16_t port) {
  const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  // htons puts the port in network byte order for sockaddr_in6.
  address.sin6_port = htons(port);
  address.sin6_addr = in6addr_loopback;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  const bool opened =
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return opened;
}

TEST(ServerProgram, ListensOnIpv6AloneWhenAskedTo) {
  ServerProcess server({"--listen", "[::1]:0"});
  const std::string first = server.firstLine();
  // An empty first line with exit status 1 is taken to mean the host has no IPv6 loopback, so the
  // test is skipped instead of failed.
  if (first.empty() && server.wait() == 1) {
    GTEST_SKIP() << "no IPv6 loopback here: " << server.errors();
  }
  std::smatch match;
  // The first line must give the IPv6 address in brackets and the real port.
  ASSERT_TRUE(
      std::regex_match(first, match, std::regex(R"(listening on http://\[::1\]:([0-9]+)/)")))
      << first;
  const auto port = static_cast<std::uint16_t>(std::stoi(match[1].str()));
  // A TCP connect over IPv6 confirms the server really listens there.
  EXPECT_TRUE(connectsOverIpv6(port));
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

TEST(ServerProgram, AnAddressInUseIsOneLineAndStatus1) {
  ServerProcess first({"--listen", "127.0.0.1:0"});
  const std::uint16_t port = first.port();
  ASSERT_NE(port, 0) << first.errors();
  // A second server asks for the port the first already holds.
  ServerProcess second({"--listen", "127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(second.wait(), 1);
  // Exit status 1, nothing on standard output, and one line on standard error naming the address
  // and the system's message.
  EXPECT_EQ(second.allOutput(), "");
  const std::vector<std::string> lines = linesOf(second.errors());
  ASSERT_EQ(lines.size(), 1U) << second.errors();
  EXPECT_NE(lines[0].find("127.0.0.1:" + std::to_string(port)), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Address already in use"), std::string::npos) << lines[0];
  // The first one is unharmed.
  WebSocketClient client;
  // The first server still accepts connections after the second one failed.
  EXPECT_TRUE(client.open(port));
  EXPECT_EQ(first.stop(), 0);
}

TEST(ServerProgram, UnusableArgumentsAreOneLineAndStatus2) {
  const TempFolder folder;
  const std::string cert = folder.write("cert.pem", "not a certificate").string();
  // Arguments the program cannot use: an address it cannot parse, a certificate without a key, and
  // a missing folder. Each must give status 2, unlike the 1 of a failed bind or a certificate pair
  // that fails to load.
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "nowhere"},
      {"--tls-cert", cert},
      {"--web", (folder.path() / "missing").string()},
  };
  for (const auto& arguments : cases) {
    ServerProcess server(arguments);
    EXPECT_EQ(server.wait(), 2) << arguments[0];
    EXPECT_EQ(linesOf(server.errors()).size(), 1U) << server.errors();
  }
}

TEST(ServerProgram, ServesOverTlsWithTheCertificateGiven) {
  const TempFolder folder;
  const auto cert = folder.path() / "cert.pem";
  const auto key = folder.path() / "key.pem";
  // Makes a one-day self-signed certificate and key with the openssl tool, with the paths quoted
  // for the shell and its output discarded. If that fails, the test is skipped.
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
      testing_support::shellQuoted(key.string()) + " -out " +
      testing_support::shellQuoted(cert.string()) + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    GTEST_SKIP() << "openssl could not make a certificate here";
  }
  folder.write("web/index.html", "over tls\n");
  ServerProcess server({"--listen", "127.0.0.1:0", "--web", (folder.path() / "web").string(),
                        "--tls-cert", cert.string(), "--tls-key", key.string()});
  const std::string first = server.firstLine();
  // With TLS, the first line gives an https address.
  ASSERT_EQ(first.rfind("listening on https://127.0.0.1:", 0), 0U) << first << server.errors();
  const std::uint16_t port = server.port();
  const auto answer = folder.path() / "answer.txt";
  // Sends a fixed HTTP request over TLS through openssl s_client, limited to ten seconds, and
  // writes what comes back to a file that is read below.
  const std::string fetch =
      "printf 'GET / HTTP/1.1\\r\\nHost: localhost\\r\\nConnection: close\\r\\n\\r\\n' | "
      "timeout 10 openssl s_client -quiet -connect 127.0.0.1:" +
      std::to_string(port) + " >" + testing_support::shellQuoted(answer.string()) + " 2>/dev/null";
  EXPECT_EQ(std::system(fetch.c_str()), 0);
  const std::string text = readWholeFile(answer);
  EXPECT_EQ(text.rfind("HTTP/1.1 200", 0), 0U) << text;
  EXPECT_EQ(bodyOf(text), "over tls\n");
  // Plain HTTP on the TLS port gets no page.
  EXPECT_EQ(httpGet(port, "/").find("over tls"), std::string::npos);
  EXPECT_EQ(server.stop(), 0) << server.errors();

  // The same garbage file serves as both certificate and key. The files exist, so the arguments
  // pass, but loading them must fail with status 1 and one line.
  const std::string garbage = folder.write("garbage.pem", "not a certificate\n").string();
  ServerProcess refused({"--listen", "127.0.0.1:0", "--tls-cert", garbage, "--tls-key", garbage});
  EXPECT_EQ(refused.wait(), 1);
  EXPECT_EQ(linesOf(refused.errors()).size(), 1U) << refused.errors();
}

// The value of the one sample line of a series in /metrics, or "missing".
std::string metricSample(const std::string& metrics, const std::string& series) {
  // A newline before the name and a space after it match the whole series name at the start of a
  // line, so a longer name that shares the prefix is skipped.
  const std::string start = "\n" + series + " ";
  const std::size_t at = metrics.find(start);
  if (at == std::string::npos) {
    return "missing";
  }
  const std::size_t from = at + start.size();
  // With no newline after the sample, find gives npos and substr takes the rest of the text.
  return metrics.substr(from, metrics.find('\n', from) - from);
}

// The operator's pages count what the lobby holds and did: a room playing with a press filed and
// a client refused; with a web folder they still come before its files.
TEST(ServerProgram, StatusAndMetricsCountRoomsPassesPressesAndRefusals) {
  const TempFolder web;
  web.write("index.html", "<p>the page</p>");
  // One run without a web folder and one with it, showing /status and /metrics are answered either
  // way, ahead of the folder's files.
  for (const bool withPage : {false, true}) {
    std::vector<std::string> arguments{"--listen", "127.0.0.1:0"};
    if (withPage) {
      arguments.insert(arguments.end(), {"--web", web.path().string()});
    }
    ServerProcess server(arguments);
    const std::uint16_t port = server.port();
    ASSERT_NE(port, 0) << server.errors();
    PlayingRoom room;
    ASSERT_TRUE(openRoom(port, room));
    room.seat1.sendText("key up");
    ASSERT_TRUE(playPasses(room, 4));
    WebSocketClient stranger;
    ASSERT_TRUE(stranger.open(port));
    stranger.sendText(kHello);
    stranger.sendText("join ABCDEFGH");
    // This refusal is what the refusals counter must show as 1.
    ASSERT_TRUE(stranger.waitFor("refused "));
    // Waiting until the stranger is gone leaves just the two seats in the connection count.
    EXPECT_TRUE(stranger.waitForEnd());

    const std::string status = httpGet(port, "/status");
    EXPECT_NE(status.find(" 200 "), std::string::npos) << status;
    EXPECT_EQ(headerValue(status, "content-type"), "application/json");
    // One room, two players, no watchers, two connections, an uptime of any whole number, and a
    // final newline.
    EXPECT_TRUE(std::regex_match(
        bodyOf(status),
        std::regex(
            R"(\{"rooms":1,"players":2,"watchers":0,"connections":2,"uptime_seconds":\d+\}\n)")))
        << bodyOf(status);

    const std::string answer = httpGet(port, "/metrics");
    EXPECT_NE(answer.find(" 200 "), std::string::npos) << answer;
    EXPECT_EQ(headerValue(answer, "content-type").rfind("text/plain; version=0.0.4", 0), 0U);
    // The leading newline lets metricSample find a series on the body's first line.
    const std::string metrics = "\n" + bodyOf(answer);
    EXPECT_EQ(metricSample(metrics, "duomaze_rooms"), "1");
    EXPECT_EQ(metricSample(metrics, "duomaze_players"), "2");
    EXPECT_EQ(metricSample(metrics, "duomaze_presses_filed_total"), "1");
    // The reason label has the code replaced by CODE, so refusals for different codes share one
    // series.
    EXPECT_EQ(metricSample(metrics, "duomaze_refusals_total{reason=\"no room CODE\"}"), "1");
    // At least four, since each seat played four passes.
    const int closed = std::stoi(metricSample(metrics, "duomaze_passes_closed_total"));
    EXPECT_GE(closed, 4);
    // Every pass closed was a deadline served; the lateness counts them all.
    EXPECT_GE(std::stoi(metricSample(metrics, "duomaze_timer_lateness_seconds_count")), closed);
    // The +Inf bucket holds every observation, so it must equal the count.
    EXPECT_EQ(metricSample(metrics, "duomaze_timer_lateness_seconds_bucket{le=\"+Inf\"}"),
              metricSample(metrics, "duomaze_timer_lateness_seconds_count"));
    if (withPage) {
      // With a folder given, its page is still served at "/".
      EXPECT_EQ(bodyOf(httpGet(port, "/")), "<p>the page</p>");
    }
    EXPECT_EQ(server.stop(), 0) << server.errors();
  }
}

}  // namespace
}  // namespace duomaze
