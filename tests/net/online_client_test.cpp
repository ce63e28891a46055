// The client's session alone: a transport that keeps what it was asked to send, and a clock
// that moves only when a wait would block, so every test runs in no time.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/KeyStrings.h"
#include "net/OnlineClient.h"
#include "net/OnlineGame.h"
#include "screen/Keyboard.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;

class KeptTransport final : public LinkTransport {
 public:
  void send(std::string message) override { sent.push_back(std::move(message)); }
  void reconnect() override { ++reconnects; }
  void nameRoom(std::string_view roomCode) override { rooms.emplace_back(roomCode); }
  std::vector<std::string> take() { return std::exchange(sent, {}); }
  std::vector<std::string> sent;
  int reconnects = 0;
  // Every room the client named for its later connections, in order.
  std::vector<std::string> rooms;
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

// A proxy in front of several servers routes each connection by the room it names: a joiner
// names its room before it connects, a creator once the server gave it one, and neither names
// another room after a rejoin.
TEST(OnlineClient, NamesItsRoomForEveryConnectionFromWhenItKnowsIt) {
  Session joiner(false, "abcd-efgh");
  EXPECT_EQ(joiner.transport.rooms, (std::vector<std::string>{"ABCDEFGH"}));
  joiner.seat(2);
  EXPECT_EQ(joiner.transport.rooms, (std::vector<std::string>{"ABCDEFGH"}));

  Session creator;
  creator.client.linkOpened();
  EXPECT_TRUE(creator.transport.rooms.empty());
  creator.client.messageArrived("room QRSTUVWX 1 " + kToken);
  EXPECT_EQ(creator.transport.rooms, (std::vector<std::string>{"QRSTUVWX"}));
  creator.client.linkLost("gone");
  creator.client.linkOpened();
  creator.client.messageArrived("room QRSTUVWX 1 " + kToken);
  EXPECT_EQ(creator.transport.rooms, (std::vector<std::string>{"QRSTUVWX"}));

  Session typo(false, "ABCD-EFG");
  EXPECT_TRUE(typo.transport.rooms.empty());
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

TEST(OnlineClient, AJoinerGivesAnyKeyWhenTheRoomSaysOneKeyboard) {
  for (const bool oneKeyboard : {false, true}) {
    Session s(false, "ABCDEFGH");
    s.client.linkOpened();
    s.client.messageArrived("room ABCDEFGH 2 " + kToken + (oneKeyboard ? " one-keyboard" : ""));
    s.transport.take();
    EXPECT_EQ(s.client.status().oneKeyboard, oneKeyboard);
    EXPECT_EQ(s.client.press(keys::kUp), oneKeyboard);
    EXPECT_TRUE(s.client.press("w"));
    EXPECT_EQ(s.transport.take(), oneKeyboard ? (std::vector<std::string>{"key up", "key w"})
                                              : std::vector<std::string>{"key w"});
  }
}

TEST(OnlineClient, LeavesOnceAndThenSaysNothingMore) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  s.client.leave();
  s.client.leave();
  EXPECT_FALSE(s.client.press(keys::kUp));
  s.clock.time += 5s;
  s.client.keepLinkAlive();
  s.client.passHashed(1, 1, 0x11U);
  s.client.linkLost("closed");
  s.client.keepLinkAlive();
  EXPECT_EQ(s.transport.take(), std::vector<std::string>{"leave"});
  EXPECT_EQ(s.transport.reconnects, 0);
  // A room that ended already has nobody to tell.
  Session over;
  over.seat(2);
  over.client.messageArrived("over player 1 left");
  over.client.leave();
  EXPECT_EQ(over.transport.take(), std::vector<std::string>{});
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
  EXPECT_EQ(
      s.client.takePass(1, s.clock.time),
      (std::vector<FiledPress>{{std::string(keys::kUp)}, {"w"}, {std::string(keys::kEscape)}}));
  EXPECT_EQ(s.client.takePass(2, s.clock.time), std::vector<FiledPress>{});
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

TEST(OnlineClient, SaysItsEndAgainAfterEveryRejoinUntilTheRoomIsOver) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  s.client.messageArrived("pass 1");
  s.client.passHashed(1, 1, 0x11U);
  s.client.gameEnded(1, 1, "lost", kDigest);
  EXPECT_EQ(s.transport.take(),
            (std::vector<std::string>{"hash 1 1 00000011", "end 1 1 lost " + kDigest}));
  for (int rejoin = 0; rejoin < 2; ++rejoin) {
    s.client.linkLost("cut");
    s.client.keepLinkAlive();
    s.client.linkOpened();
    s.client.messageArrived("room ABCDEFGH 1 " + kToken);
    s.client.messageArrived("start 50000 2");
    EXPECT_EQ(s.transport.take(),
              (std::vector<std::string>{"hello 1 " + kDigest, "rejoin ABCDEFGH " + kToken + " 2",
                                        "end 1 1 lost " + kDigest}))
        << rejoin;
  }
  s.client.messageArrived("over game over");
  s.client.linkLost("closed");
  s.client.keepLinkAlive();
  EXPECT_EQ(s.transport.reconnects, 2);
  EXPECT_EQ(s.transport.take(), std::vector<std::string>{});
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

// A watcher sends what lets it watch and nothing its game does; after a lost link it watches
// again and skips the lines and passes it had.
TEST(OnlineClient, AWatcherSendsNothingOfItsGameAndSkipsWhatItHadAfterALostLink) {
  KeptTransport transport;
  JumpingClock clock;
  OnlineClient client(OnlineSettings{.create = false,
                                     .roomCode = "abcd-efgh",
                                     .levelsDigest = kDigest,
                                     .clock = &clock,
                                     .watch = true},
                      transport);
  client.linkOpened();
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"hello 1 " + kDigest, "watch ABCDEFGH"}));
  client.messageArrived("watching ABCDEFGH");
  EXPECT_TRUE(client.status().watching);
  EXPECT_EQ(client.status().seat, 0);
  EXPECT_EQ(roomStatusLine(client.status()),
            "watching room ABCD-EFGH: waiting for the game to start");
  client.messageArrived("line 1.5");
  client.ready(150000);
  client.messageArrived("start 15000 1");
  client.messageArrived("pass 1 up w");
  EXPECT_FALSE(client.press(keys::kUp));
  EXPECT_FALSE(client.press("w"));
  client.passHashed(1, 1, 0x12345678U);
  client.gameEnded(1, 1, "won", kDigest);
  EXPECT_EQ(transport.take(), std::vector<std::string>{});
  clock.time += 2s;
  client.keepLinkAlive();
  EXPECT_EQ(transport.take(), std::vector<std::string>{"ping"});

  client.linkLost("cut");
  EXPECT_EQ(client.status().ended, "");
  client.keepLinkAlive();
  EXPECT_EQ(transport.reconnects, 1);
  client.linkOpened();
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"hello 1 " + kDigest, "watch ABCDEFGH"}));
  for (const char* message :
       {"watching ABCDEFGH", "line 1.5", "start 15000 1", "pass 1 up w", "pass 2 esc"}) {
    client.messageArrived(message);
  }
  EXPECT_EQ(client.status().ended, "");
  EXPECT_EQ(client.takeTypedLine(clock.time), "1.5");
  EXPECT_EQ(client.takeTypedLine(clock.time + 1s), std::nullopt);
  const auto first = client.takePass(1, clock.time);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), 2U);
  const auto second = client.takePass(2, clock.time);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->size(), 1U);
  client.messageArrived("over game over");
  EXPECT_EQ(client.status().ended, "game over");
  EXPECT_TRUE(client.status().over);
  // The waits kept the link alive; nothing else went out.
  for (const std::string& sent : transport.take()) {
    EXPECT_EQ(sent, "ping");
  }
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

// Two physical keys of this end, as the window numbers them.
constexpr PressSource kUpKey = -100;
constexpr PressSource kLeftKey = -101;

struct FilingCase {
  std::string name;
  int seat;
  // Sent in order: key string and source.
  std::vector<std::pair<std::string, PressSource>> sent;
  std::string pass;
  std::vector<FiledPress> filed;
  // The sources that still wait once the pass was taken.
  std::vector<PressSource> stillWaiting;
};

class OnlineClientFiling : public testing::TestWithParam<FilingCase> {};

// Whose a filed key is: this seat's n-th own key filed is its n-th sent, and the presses sent
// before one that came back were not filed.
TEST_P(OnlineClientFiling, GivesThisEndsPressesTheirSourceAndTheOthersNone) {
  const FilingCase& c = GetParam();
  Session s(c.seat == 1, c.seat == 1 ? "" : "ABCDEFGH");
  s.seat(c.seat);
  s.client.messageArrived("start 50000 1");
  for (const auto& [keyString, source] : c.sent) {
    ASSERT_TRUE(s.client.press(keyString, source)) << keyString;
    EXPECT_TRUE(s.client.pressWaiting(source)) << "sent and not back: it waits";
  }
  s.client.messageArrived(c.pass);
  for (const auto& sent : c.sent) {
    // Back in a pass the game has not taken: the press waits all the same.
    const PressSource source = sent.second;
    if (std::any_of(c.filed.begin(), c.filed.end(),
                    [&](const FiledPress& filed) { return filed.source == source; })) {
      EXPECT_TRUE(s.client.pressWaiting(source)) << sent.first;
    }
  }
  EXPECT_EQ(s.client.takePass(1, s.clock.time), c.filed);
  for (const PressSource source : {kUpKey, kLeftKey}) {
    const bool waits =
        std::find(c.stillWaiting.begin(), c.stillWaiting.end(), source) != c.stillWaiting.end();
    EXPECT_EQ(s.client.pressWaiting(source), waits) << source;
  }
}

const std::string kUp(keys::kUp);
const std::string kLeft(keys::kLeft);
const std::string kEsc(keys::kEscape);

INSTANTIATE_TEST_SUITE_P(
    Passes, OnlineClientFiling,
    testing::Values(
        FilingCase{"OwnKeyBack", 1, {{kUp, kUpKey}}, "pass 1 up", {{kUp, kUpKey}}, {}},
        FilingCase{"OnlyThePartnersKeys", 1, {{kUp, kUpKey}}, "pass 1 w", {{"w"}}, {kUpKey}},
        FilingCase{"SameKeyTwiceInOrder",
                   1,
                   {{kUp, kUpKey}, {kUp, kLeftKey}},
                   "pass 1 up",
                   {{kUp, kUpKey}},
                   {kLeftKey}},
        FilingCase{"AnEarlierPressWasNotFiled",
                   1,
                   {{kUp, kUpKey}, {kLeft, kLeftKey}},
                   "pass 1 w left",
                   {{"w"}, {kLeft, kLeftKey}},
                   {}},
        // Escape comes from either seat: only the next own press expected is this end's.
        FilingCase{"PartnersEscapeWhileOwnUpWaits",
                   1,
                   {{kUp, kUpKey}, {kEsc, kLeftKey}},
                   "pass 1 esc",
                   {{kEsc}},
                   {kUpKey, kLeftKey}},
        FilingCase{"OwnEscapeWhenExpected",
                   2,
                   {{kEsc, kLeftKey}, {"w", kUpKey}},
                   "pass 1 esc w",
                   {{kEsc, kLeftKey}, {"w", kUpKey}},
                   {}}),
    [](const testing::TestParamInfo<FilingCase>& named) { return named.param.name; });

TEST(OnlineClient, APressNotFiledStopsWaitingAfterASecondAndTwoPasses) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  ASSERT_TRUE(s.client.press(keys::kUp, kUpKey));
  // A pause: no pass comes, however long; the press may still be filed after it.
  s.clock.time += 30s;
  EXPECT_TRUE(s.client.pressWaiting(kUpKey));
  s.client.messageArrived("pass 1");
  EXPECT_TRUE(s.client.pressWaiting(kUpKey));
  s.client.messageArrived("pass 2");
  EXPECT_FALSE(s.client.pressWaiting(kUpKey));
  // Two passes at once, soon after the sending: the press may be on its way.
  ASSERT_TRUE(s.client.press(keys::kUp, kUpKey));
  s.client.messageArrived("pass 3");
  s.client.messageArrived("pass 4");
  s.clock.time += 999ms;
  EXPECT_TRUE(s.client.pressWaiting(kUpKey));
  s.clock.time += 1ms;
  EXPECT_FALSE(s.client.pressWaiting(kUpKey));
}

TEST(OnlineClient, TwentyPressesInASecondHoldBackEveryRepeat) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(s.client.pressWaiting(kLeftKey)) << i;
    ASSERT_TRUE(s.client.press(keys::kUp, kUpKey));
    s.client.messageArrived("pass " + std::to_string(i + 1) + " up");
    ASSERT_TRUE(s.client.takePass(i + 1, s.clock.time));
    s.clock.time += 10ms;
  }
  EXPECT_TRUE(s.client.pressWaiting(kLeftKey));
  s.clock.time += 799ms;
  EXPECT_TRUE(s.client.pressWaiting(kLeftKey));
  s.clock.time += 1ms;  // the first press is a second old
  EXPECT_FALSE(s.client.pressWaiting(kLeftKey));
}

// An inner host with one key held down: it repeats whenever no press of the key waits, as the
// window's key translation does.
class HeldKeyHost final : public Host {
 public:
  void pumpEvents(KeySink& keys) override {
    if (!keys.waiting(kUpKey)) {
      keys.keyPressedBy(keys::kUp, kUpKey);
    }
  }
  void spendDelaySteps(std::uint64_t /*steps*/, KeySink& keys) override { pumpEvents(keys); }
};

TEST(OnlineHost, AHeldKeyGivesOnePressUntilTheGameTookIt) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  HeldKeyHost held;
  OnlineHost host(held, s.client, true);
  KeyboardBuffer keyboard;
  const auto sentNow = [&] { return s.transport.take(); };
  host.pumpEvents(keyboard);
  host.spendDelaySteps(100, keyboard);
  host.pumpEvents(keyboard);
  EXPECT_EQ(sentNow(), std::vector<std::string>{"key up"});
  s.client.messageArrived("pass 1 up");
  host.pumpEvents(keyboard);
  EXPECT_EQ(sentNow(), std::vector<std::string>{}) << "filed, not yet in the game's buffer";
  const std::optional<std::vector<FiledPress>> pass = s.client.takePass(1, s.clock.time);
  ASSERT_TRUE(pass);
  ASSERT_EQ(pass->size(), 1U);
  keyboard.keyPressedBy(pass->front().keyString, pass->front().source);
  host.pumpEvents(keyboard);
  EXPECT_EQ(sentNow(), std::vector<std::string>{}) << "in the buffer, not yet taken";
  EXPECT_EQ(keyboard.take(), keys::kUp);
  host.pumpEvents(keyboard);
  host.pumpEvents(keyboard);
  EXPECT_EQ(sentNow(), std::vector<std::string>{"key up"});
}

// A host with events of its own, as a window is: each wait ends at a wakeUp or at its deadline.
// It counts its waits, the ones that ran to the deadline, and the short looks of a host without
// events.
class EventHost final : public Host {
 public:
  [[nodiscard]] bool hasEventWait() const override { return true; }
  void waitForEvents(std::chrono::steady_clock::time_point deadline, KeySink& /*keys*/) override {
    std::unique_lock lock(mutex_);
    ++waits_;
    changed_.notify_all();
    if (!changed_.wait_until(lock, deadline, [&] { return woken_; })) {
      ++timedOut_;
    }
    woken_ = false;
  }
  void wakeUp() override {
    const std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
  }
  void spendDelaySteps(std::uint64_t /*steps*/, KeySink& /*keys*/) override {
    const std::lock_guard lock(mutex_);
    ++looks_;
  }
  // Whether the host began its wait number `count` within a few seconds.
  bool waitedTimes(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return waits_ >= count; });
  }
  struct Counts {
    int waits, timedOut, looks;
  };
  Counts counts() {
    const std::lock_guard lock(mutex_);
    return {waits_, timedOut_, looks_};
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  int waits_ = 0;
  int timedOut_ = 0;
  int looks_ = 0;
};

TEST(OnlineHost, AHostWithEventsSleepsOnThemUntilEachPassArrives) {
  Session s;
  s.seat(1);
  s.client.messageArrived("start 50000 1");
  EventHost events;
  OnlineHost host(events, s.client, true);
  KeyboardBuffer keyboard;
  constexpr int kPasses = 5;
  // Each pass arrives while the game's thread sleeps on the host's events; should it never
  // sleep there, the room ends and the game's wait with it.
  std::thread server([&] {
    for (int pass = 1; pass <= kPasses; ++pass) {
      if (!events.waitedTimes(pass)) {
        s.client.messageArrived("over the game never slept on its events");
        return;
      }
      s.client.messageArrived("pass " + std::to_string(pass) + (pass == 3 ? " up" : ""));
    }
  });
  std::vector<std::vector<FiledPress>> passes;
  try {
    for (int pass = 1; pass <= kPasses; ++pass) {
      passes.push_back(host.awaitPass(pass, keyboard));
    }
  } catch (const CloseRequested& closed) {
    ADD_FAILURE() << closed.why;
  }
  server.join();
  const EventHost::Counts counts = events.counts();
  EXPECT_EQ(counts.waits, kPasses) << "one wait a pass, woken by its arrival";
  EXPECT_EQ(counts.timedOut, 0);
  EXPECT_EQ(counts.looks, 0);
  ASSERT_EQ(passes.size(), std::size_t{kPasses});
  EXPECT_EQ(passes[2], (std::vector<FiledPress>{{std::string(keys::kUp), kKeyboardPress}}));
  EXPECT_TRUE(passes[0].empty());
}

}  // namespace
}  // namespace duomaze
