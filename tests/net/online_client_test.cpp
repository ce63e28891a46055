// The client's session alone: a transport that keeps what it was asked to send, and a clock
// that moves only when a wait would block, so every test runs in no time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/KeyStrings.h"
#include "net/OnlineClient.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;

class KeptTransport final : public LinkTransport {
 public:
  void send(std::string message) override { sent.push_back(std::move(message)); }
  void reconnect() override { ++reconnects; }
  std::vector<std::string> take() { return std::exchange(sent, {}); }
  std::vector<std::string> sent;
  int reconnects = 0;
};

// A wait lasts until its deadline: nothing arrives while the test's one thread waits.
class JumpingClock final : public ClientClock {
 public:
  TimePoint now() override { return time; }
  void waitUntil(std::unique_lock<std::mutex>& /*lock*/, std::condition_variable& /*wake*/,
                 TimePoint deadline) override {
    time = std::max(time, deadline);
  }
  TimePoint time = TimePoint{} + 100h;
};

const std::string kDigest(64, 'c');
const std::string kToken(32, 'e');

struct Session {
  KeptTransport transport;
  JumpingClock clock;
  OnlineClient client;
  explicit Session(bool create = true, std::string code = "")
      : client(OnlineSettings{create, false, std::move(code), kDigest, &clock}, transport) {}
  // Opened, seated and started, with what was sent so far taken.
  void seat(int seat) {
    client.linkOpened();
    client.messageArrived("room ABCDEFGH " + std::to_string(seat) + " " + kToken);
    transport.take();
  }
};

TEST(OnlineClient, GreetsThenCreatesOrJoins) {
  Session creator;
  creator.client.linkOpened();
  EXPECT_EQ(creator.transport.take(), (std::vector<std::string>{"hello 1 " + kDigest, "create"}));
  Session joiner(false, " abcd-efgh ");
  joiner.client.linkOpened();
  EXPECT_EQ(joiner.transport.take(),
            (std::vector<std::string>{"hello 1 " + kDigest, "join ABCDEFGH"}));
  Session typo(false, "ABCD-EFG");
  EXPECT_TRUE(typo.client.status().refused);
  EXPECT_NE(typo.client.status().ended, "");
}

TEST(OnlineClient, SendsOnlyItsOwnSeatsKeysAndEscape) {
  struct Case {
    int seat;
    std::string_view key;
    const char* sent;
  };
  const std::vector<Case> cases = {
      {1, keys::kUp, "key up"},
      {1, "8", "key 8"},
      {1, "w", nullptr},
      {2, "w", "key w"},
      {2, keys::kUp, nullptr},
      {2, keys::kEscape, "key esc"},
      {1, keys::kEscape, "key esc"},
      {1, "z", nullptr},
  };
  for (const Case& c : cases) {
    Session s;
    s.seat(c.seat);
    EXPECT_EQ(s.client.press(c.key), c.sent != nullptr) << c.seat << " " << c.key;
    EXPECT_EQ(s.transport.take(),
              c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
  }
}

TEST(OnlineClient, LinesTypedBeforeTheRoomGoOutWhenItIsThere) {
  Session s;
  s.client.linkOpened();
  s.transport.take();
  s.client.lineTyped("500 000");
  s.client.lineTyped("");
  EXPECT_EQ(s.transport.take(), std::vector<std::string>{});
  s.client.messageArrived("room ABCDEFGH 1 " + kToken);
  EXPECT_EQ(s.transport.take(), (std::vector<std::string>{"line 500\\x20000", "line"}));
  EXPECT_EQ(s.client.status().roomCode, "ABCD-EFGH");
}

TEST(OnlineClient, PassesInOrderAndTheirKeysAsKeyStrings) {
  Session s;
  s.seat(2);
  s.client.messageArrived("start 50000 1");
  s.client.messageArrived("pass 1 up w esc");
  s.client.messageArrived("pass 2");
  EXPECT_EQ(s.client.takePass(1, s.clock.time),
            (std::vector<std::string>{std::string(keys::kUp), "w", std::string(keys::kEscape)}));
  EXPECT_EQ(s.client.takePass(2, s.clock.time), std::vector<std::string>{});
  EXPECT_EQ(s.client.takePass(3, s.clock.time + 100ms), std::nullopt);
  // A pass out of order breaks the protocol: the session ends, saying so.
  s.client.messageArrived("pass 5");
  EXPECT_NE(s.client.status().ended.find("pass 5"), std::string::npos);
}

TEST(OnlineClient, MalformedServerMessagesEndTheSession) {
  const std::string wrongSeat = "room ABCDEFGH 3 " + kToken;
  for (const std::string& bad :
       {std::string("pass 1 nokey"), std::string("start"), wrongSeat, std::string("hello 1"),
        std::string("pass  1"), std::string("line x")}) {
    Session s;
    s.seat(1);
    s.client.messageArrived(bad);
    EXPECT_NE(s.client.status().ended, "") << bad;
    EXPECT_FALSE(s.client.status().refused) << bad;
  }
}

TEST(OnlineClient, HashesFromThePassTheServerNamesAndAgainAfterARejoin) {
  Session s;
  s.seat(1);
  s.client.passHashed(1, 1, 0x11U);  // before the start: kept
  s.client.messageArrived("start 50000 1");
  s.client.passHashed(2, 1, 0x22U);
  s.client.passHashed(3, 2, 0x33U);
  EXPECT_EQ(s.transport.take(), (std::vector<std::string>{"hash 1 1 00000011", "hash 2 1 00000022",
                                                          "hash 3 2 00000033"}));
  s.client.messageArrived("pass 1");
  s.client.messageArrived("pass 2");
  s.client.linkLost("cut");
  s.client.keepLinkAlive();
  EXPECT_EQ(s.transport.reconnects, 1);
  EXPECT_EQ(s.client.status().pause, "connection to the server lost, reconnecting");
  s.client.linkOpened();
  EXPECT_EQ(s.transport.take(),
            (std::vector<std::string>{"hello 1 " + kDigest, "rejoin ABCDEFGH " + kToken + " 3"}));
  s.client.messageArrived("room ABCDEFGH 1 " + kToken);
  s.client.messageArrived("start 50000 2");
  EXPECT_EQ(s.transport.take(),
            (std::vector<std::string>{"hash 2 1 00000022", "hash 3 2 00000033"}));
  EXPECT_EQ(s.client.status().pause, "");
}

TEST(OnlineClient, SeatTwoGetsEachTypedLineOnceOverARejoin) {
  Session s(false, "ABCDEFGH");
  s.seat(2);
  s.client.messageArrived("line 12");
  s.client.linkLost("cut");
  s.client.keepLinkAlive();
  s.client.linkOpened();
  s.client.messageArrived("room ABCDEFGH 2 " + kToken);
  s.client.messageArrived("line 12");
  s.client.messageArrived("line");
  EXPECT_EQ(s.client.takeTypedLine(s.clock.time), "12");
  EXPECT_EQ(s.client.takeTypedLine(s.clock.time), "");
  EXPECT_EQ(s.client.takeTypedLine(s.clock.time + 1s), std::nullopt);
}

TEST(OnlineClient, PausesCountDownToTheResume) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  s.client.messageArrived("pause waiting for player 2: link lost");
  EXPECT_EQ(s.client.status().pause, "waiting for player 2: link lost");
  s.client.messageArrived("resume 3000");
  RoomStatus status = s.client.status();
  EXPECT_EQ(status.pause, "resuming in 3 s");
  status = s.client.waitForChange(status, s.clock.time + 10s);
  EXPECT_EQ(status.pause, "resuming in 2 s");
  status = s.client.waitForChange(status, s.clock.time + 10s);
  status = s.client.waitForChange(status, s.clock.time + 10s);
  EXPECT_EQ(status.pause, "");
}

TEST(OnlineClient, PingsAfterASecondOfSilence) {
  Session s;
  s.seat(1);
  s.client.keepLinkAlive();
  EXPECT_EQ(s.transport.take(), std::vector<std::string>{});
  s.clock.time += 1s;
  s.client.keepLinkAlive();
  EXPECT_EQ(s.transport.take(), std::vector<std::string>{"ping"});
}

TEST(OnlineClient, GivesUpReconnectingAfterTwoMinutes) {
  Session s;
  s.seat(1);
  s.client.linkLost("cut");
  for (int attempt = 0; attempt < 1000 && s.client.status().ended.empty(); ++attempt) {
    s.client.keepLinkAlive();
    s.client.linkLost("refused");
    static_cast<void>(s.client.waitForChange(s.client.status(), s.clock.time + 10s));
  }
  EXPECT_NE(s.client.status().ended.find("lost the connection"), std::string::npos);
  // Backing off: far fewer attempts than two minutes of quarter seconds.
  EXPECT_GT(s.transport.reconnects, 5);
  EXPECT_LT(s.transport.reconnects, 60);
}

TEST(OnlineClient, RefusalsAndTheEndOfTheRoom) {
  Session s(false, "ABCDEFGH");
  s.client.linkOpened();
  s.client.messageArrived("refused no room ABCD-EFGH");
  EXPECT_EQ(s.client.status().ended, "no room ABCD-EFGH");
  EXPECT_TRUE(s.client.status().refused);
  Session over;
  over.seat(1);
  over.client.messageArrived("over player 2 left");
  EXPECT_EQ(over.client.status().ended, "player 2 left");
  EXPECT_FALSE(over.client.status().refused);
}

}  // namespace
}  // namespace duomaze
