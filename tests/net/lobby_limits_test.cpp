// The lobby's limits with small settings: each refuses or drops with one line to the client
// and one log line, counts per address or per connection, and leaves other rooms alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "net/LobbyHarness.h"
#include "net/Protocol.h"

namespace duomaze {
namespace {

using namespace testing_lobby;
using Messages = std::vector<std::string>;

ConnectionId greeted(Harness& h, std::string_view address) {
  const ConnectionId id = h.open(address);
  h.say(id, "hello 1 " + kLevels);
  return id;
}

// The log lines about one connection.
std::vector<std::string> logOf(const Harness& h, ConnectionId id) {
  std::vector<std::string> lines;
  const std::string prefix = "connection " + std::to_string(id) + " ";
  std::copy_if(h.log.begin(), h.log.end(), std::back_inserter(lines),
               [&](const std::string& line) { return line.starts_with(prefix); });
  return lines;
}

struct LimitCase {
  std::string name;
  std::function<void(ServerLimits&)> set;
  // Does what the limit allows from one address, then once more; returns that last
  // connection. `g` is a game running from other addresses.
  std::function<ConnectionId(Harness&, Game&)> exceed;
  // The line the last connection gets, or empty when it is dropped as a breach.
  std::string refusal;
  // What its log line says after "connection N ".
  std::string logged;
};

class LobbyLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(LobbyLimit, RefusesOnceOverWithOneLineEachAndLeavesOtherRoomsAlone) {
  const LimitCase& c = GetParam();
  ServerLimits limits = roomyLimits();
  c.set(limits);
  Harness h(limits);
  Game g(h);
  g.play(1);
  const ConnectionId last = c.exceed(h, g);
  EXPECT_TRUE(h.closedByServer.contains(last));
  if (c.refusal.empty()) {
    EXPECT_TRUE(h.breached.contains(last));
  } else {
    ASSERT_FALSE(h.inbox[last].empty());
    EXPECT_EQ(h.inbox[last].back(), "refused " + c.refusal);
    EXPECT_FALSE(h.breached.contains(last));
  }
  EXPECT_EQ(logOf(h, last), Messages{"connection " + std::to_string(last) + " " + c.logged});
  // The game's seats were neither refused nor dropped, and the game goes on.
  EXPECT_FALSE(h.closedByServer.contains(g.one));
  EXPECT_FALSE(h.closedByServer.contains(g.two));
  g.play(1);
  EXPECT_EQ(withPrefix(h.take(g.one), "pass 2"), Messages{"pass 2"});
  EXPECT_EQ(withPrefix(h.take(g.two), "pass 2"), Messages{"pass 2"});
}

// `count` connections from one address, each creating a room; the last connection.
ConnectionId createRooms(Harness& h, int count, std::string_view address = "127.0.0.9") {
  ConnectionId id = 0;
  for (int i = 0; i < count; ++i) {
    // The harness's bytes count up, which gives every other room the same code: a shift
    // makes each code new.
    h.nextByte = static_cast<std::uint8_t>(h.nextByte + 1);
    id = greeted(h, address);
    h.say(id, "create");
  }
  return id;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LobbyLimit,
    testing::Values(
        LimitCase{"CreatesPerMinute", [](ServerLimits& l) { l.createsPerMinute = 2; },
                  [](Harness& h, Game&) { return createRooms(h, 3); },
                  "too many new rooms from your address, at most 2 a minute",
                  "refused: too many new rooms from your address, at most 2 a minute"},
        LimitCase{"JoinsPerMinuteCountGuesses", [](ServerLimits& l) { l.joinsPerMinute = 3; },
                  [](Harness& h, Game& g) {
                    const ConnectionId guesser = greeted(h, "127.0.0.9");
                    h.say(guesser, "join 23456789");
                    const ConnectionId rejoiner = greeted(h, "127.0.0.9");
                    h.say(rejoiner, "rejoin " + g.code + " " + std::string(32, 'f') + " 1");
                    const ConnectionId joiner = greeted(h, "127.0.0.9");
                    h.say(joiner, "join 23456788");
                    const ConnectionId last = greeted(h, "127.0.0.9");
                    h.say(last, "join " + g.code);
                    return last;
                  },
                  "too many joins from your address, at most 3 a minute",
                  "refused: too many joins from your address, at most 3 a minute"},
        LimitCase{"ConnectionsPerAddress", [](ServerLimits& l) { l.connectionsPerAddress = 2; },
                  [](Harness& h, Game&) {
                    h.open("127.0.0.9");
                    h.open("127.0.0.9");
                    return h.open("127.0.0.9");
                  },
                  "too many connections from your address, at most 2",
                  "refused: too many connections from your address, at most 2"},
        LimitCase{"Connections", [](ServerLimits& l) { l.connections = 3; },
                  [](Harness& h, Game&) {
                    h.open("127.0.0.9");
                    return h.open("127.0.0.10");
                  },
                  "the server is full: too many connections, try again later",
                  "refused: the server is full: too many connections, try again later"},
        LimitCase{"Rooms", [](ServerLimits& l) { l.rooms = 2; },
                  [](Harness& h, Game&) {
                    createRooms(h, 1, "127.0.0.9");
                    return createRooms(h, 1, "127.0.0.10");
                  },
                  "the server is full: too many rooms, try again later",
                  "refused: the server is full: too many rooms, try again later"},
        LimitCase{"MessagesPerSecond", [](ServerLimits& l) { l.messagesPerSecond = 5; },
                  [](Harness& h, Game&) {
                    // hello and four pings, then one more.
                    const ConnectionId id = greeted(h, "127.0.0.9");
                    for (int i = 0; i < 5; ++i) {
                      h.say(id, "ping");
                    }
                    return id;
                  },
                  "", "dropped: more than 5 messages a second"},
        LimitCase{"PressesPerSecond", [](ServerLimits& l) { l.pressesPerSecond = 4; },
                  [](Harness& h, Game&) {
                    const ConnectionId id = greeted(h, "127.0.0.9");
                    h.say(id, "create");
                    for (int i = 0; i < 5; ++i) {
                      h.say(id, "key up");
                    }
                    return id;
                  },
                  "", "dropped: more than 4 presses a second"},
        LimitCase{"MessageBytes", [](ServerLimits& l) { l.messageBytes = 110; },
                  [](Harness& h, Game&) {
                    const ConnectionId id = greeted(h, "127.0.0.9");
                    h.say(id, "ping" + std::string(107, ' '));
                    return id;
                  },
                  "", "dropped: message over 110 bytes"}),
    [](const testing::TestParamInfo<LimitCase>& named) { return named.param.name; });

TEST(LobbyLimits, RatesCountTheLastMinuteOrSecondOnly) {
  ServerLimits limits = roomyLimits();
  limits.createsPerMinute = 1;
  limits.pressesPerSecond = 2;
  Harness h(limits);
  createRooms(h, 1);
  h.wait(std::chrono::minutes(1) - std::chrono::milliseconds(1));
  const ConnectionId early = createRooms(h, 1);
  EXPECT_EQ(h.take(early).back(),
            "refused too many new rooms from your address, at most 1 a minute");
  h.wait(std::chrono::milliseconds(1));
  const ConnectionId later = createRooms(h, 1);
  EXPECT_TRUE(h.take(later).at(0).starts_with("room ")) << "a minute after the first";
  // Another address was never limited by the first.
  const ConnectionId other = createRooms(h, 1, "127.0.0.10");
  EXPECT_TRUE(h.take(other).at(0).starts_with("room "));

  for (int second = 0; second < 3; ++second) {
    h.say(later, "key up");
    h.say(later, "key up");
    h.wait(std::chrono::seconds(1));
  }
  EXPECT_FALSE(h.closedByServer.contains(later));
  h.say(later, "key up");
  h.say(later, "key up");
  h.say(later, "key up");
  EXPECT_TRUE(h.breached.contains(later));
}

TEST(LobbyLimits, HashesAreBoundByThePassClockNotByTheMessageRate) {
  ServerLimits limits = roomyLimits();
  limits.messagesPerSecond = 2;
  Harness h(limits);
  // 10 ms a pass: a hundred hashes a second from each seat.
  Game g(h, {}, 100000, "create", false);
  h.wait(std::chrono::seconds(1));
  g.readyBoth(100000);
  g.play(150);
  EXPECT_TRUE(h.closedByServer.empty());
  EXPECT_EQ(withPrefix(h.take(g.two), "pass 150"), Messages{"pass 150"});
}

TEST(LobbyLimits, AConnectionWithoutHelloIsRefusedWhenItsTimeIsUp) {
  ServerLimits limits = roomyLimits();
  limits.helloWithin = std::chrono::milliseconds(1500);
  Harness h(limits);
  const ConnectionId silent = h.open("127.0.0.9");
  const ConnectionId polite = greeted(h, "127.0.0.9");
  h.lobby.helloDue(silent, h.now);
  h.lobby.helloDue(polite, h.now);
  h.pump();
  EXPECT_EQ(h.take(silent), Messages{"refused no hello within 1.5 s"});
  EXPECT_EQ(logOf(h, silent),
            Messages{"connection " + std::to_string(silent) + " refused: no hello within 1.5 s"});
  EXPECT_TRUE(h.take(polite).empty());
  EXPECT_FALSE(h.closedByServer.contains(polite));
  // A connection gone before its time was up is no longer known.
  h.drop(polite);
  h.lobby.helloDue(polite, h.now);
  h.pump();
  EXPECT_TRUE(h.take(polite).empty());
}

TEST(LobbyLimits, TheUnjoinedLifeAndTheLongestPauseAreSettings) {
  ServerLimits limits = roomyLimits();
  limits.unjoinedLife = std::chrono::seconds(3);
  limits.longestPause = std::chrono::seconds(5);
  Harness h(limits);
  const ConnectionId alone = createRooms(h, 1, "127.0.0.9");
  const std::string code = Game::field(h.take(alone).at(0), 1);
  h.wait(std::chrono::seconds(3) - std::chrono::nanoseconds(1));
  EXPECT_TRUE(h.take(alone).empty());
  h.wait(std::chrono::nanoseconds(1));
  EXPECT_EQ(h.take(alone), Messages{"over room " + displayRoomCode(code) + " has expired"});

  Game g(h);
  g.play(2);
  h.drop(g.two);
  h.take(g.one);
  // Seat 1 keeps talking: only seat 2 holds the room.
  for (int second = 0; second < 5; ++second) {
    h.say(g.one, "ping");
    h.wait(second < 4 ? std::chrono::nanoseconds(std::chrono::seconds(1))
                      : std::chrono::seconds(1) - std::chrono::nanoseconds(1));
  }
  EXPECT_EQ(withPrefix(h.take(g.one), "over"), Messages{});
  h.wait(std::chrono::nanoseconds(1));
  EXPECT_EQ(withPrefix(h.take(g.one), "over"), Messages{"over player 2 left"});
}

}  // namespace
}  // namespace duomaze
