// Watchers of a room driven with a virtual clock: what they receive wherever in the room's life
// they arrive, that nothing they send reaches the game, the cap on their number, and that
// their coming and going leaves the room's clock alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "net/LobbyHarness.h"
#include "net/Protocol.h"
#include "record/KeyScript.h"

namespace duomaze {
namespace {

using namespace testing_lobby;
using Messages = std::vector<std::string>;

// The last field of every `end` message a seat sends in these tests; both seats always send this
// same value.
const std::string kTrace(64, 'c');

// Opens a connection from its own address 127.0.1.N, greets with the given levels, and asks to
// watch `code`. It takes none of the replies, so the caller's next `take` sees the `watching`
// answer or the refusal.
ConnectionId watcher(Harness& h, const std::string& code, int address,
                     std::string_view levels = kLevels) {
  const ConnectionId id = h.open("127.0.1." + std::to_string(address));
  h.say(id, "hello 1 " + std::string(levels));
  h.say(id, "watch " + code);
  return id;
}

// What a game needs of the messages: the lines typed, the passes and the end.
Messages gameMessages(const Messages& messages) {
  // Keeps a bare `line` (an empty typed line) and anything starting `line `, `pass ` or `over `.
  // For example, {"start 15000 1", "line", "pass 1 up"} becomes {"line", "pass 1 up"}.
  Messages kept;
  for (const std::string& message : messages) {
    if (message == "line" || message.starts_with("line ") || message.starts_with("pass ") ||
        message.starts_with("over ")) {
      kept.push_back(message);
    }
  }
  return kept;
}

struct ArrivalCase {
  std::string name;
  // Brings the room, seat 2 joined and seat 1's press waiting, to where the watcher arrives.
  std::function<void(Game&)> before;
  // The messages of the catch-up, after `watching CODE` and the lines.
  Messages catchUp;
  // When set, the test readies both seats itself, after the watcher's catch-up.
  bool startAfter = false;  // the games are ready only after the watcher arrived
  std::string fromPass;     // the first pass the room had not closed when it arrived
};

class LobbyWatchArrival : public testing::TestWithParam<ArrivalCase> {};

// The room has three typed lines, one of them empty, and is built unstarted. The BeforeTheStart
// case starts it only after the watcher arrives.
TEST_P(LobbyWatchArrival, CatchesUpAtOnceThenGetsWhatTheSeatsGetToTheEnd) {
  Harness h;
  Game g(h, {"x", "", "1.5"}, 150000, "create", false);
  // Seat 1's press before the start is filed into pass 1, as the AfterThreePasses catch-up ("pass
  // 1 up") shows.
  h.say(g.one, "key up");
  GetParam().before(g);
  const ConnectionId w = watcher(h, g.code, 1);
  // The typed lines come in the order they were typed, and the empty one comes as a bare `line`.
  Messages expected = {"watching " + g.code, "line x", "line", "line 1.5"};
  expected.insert(expected.end(), GetParam().catchUp.begin(), GetParam().catchUp.end());
  EXPECT_EQ(h.take(w), expected);

  // From here on the watcher gets what the seats get, and the same end.
  h.take(g.two);
  if (GetParam().startAfter) {
    g.readyBoth();
  }
  h.say(g.two, "key w");
  g.play(3);
  h.say(g.one, "key esc");
  g.play(2);
  // Both seats name the same pass count in `end`, read from g.hashed for seat 1, so the count fits
  // however many passes the case played before the watcher came.
  const std::string passes = std::to_string(g.hashed[g.one]);
  h.say(g.one, "end " + passes + " 1 won " + kTrace);
  h.say(g.two, "end " + passes + " 1 won " + kTrace);
  const Messages watched = h.take(w);
  const Messages seatTwo = h.take(g.two);
  EXPECT_EQ(gameMessages(watched), gameMessages(seatTwo));
  EXPECT_EQ(withPrefix(watched, "pass"), withPrefix(seatTwo, "pass"));
  // There are three passes from play(3) and two from play(2). Passes from before the arrival came
  // in the catch-up already taken, so the count is 5 in every case.
  EXPECT_EQ(withPrefix(watched, "pass").size(), 5U);
  EXPECT_EQ(watched.back(), "over game over");
  // The server closes the watcher when the room ends; that is not a breach, and the room is gone.
  EXPECT_TRUE(h.closedByServer.contains(w));
  EXPECT_FALSE(h.breached.contains(w));
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  // The log names the room by its display form and records the first pass the watcher was not
  // caught up on.
  EXPECT_NE(std::find(h.log.begin(), h.log.end(),
                      "room " + displayRoomCode(g.code) + ": watched by connection " +
                          std::to_string(w) + " from pass " + GetParam().fromPass),
            h.log.end());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LobbyWatchArrival,
    testing::Values(ArrivalCase{"BeforeTheStart", [](Game&) {}, {}, true, "1"},
                    ArrivalCase{"AfterThreePasses",
                                [](Game& g) {
                                  // One pass carries seat 1's early `up`, then seat 2's `a` lands
                                  // in pass 2 and pass 3 is empty. So the watcher arrives with
                                  // pass 4 next.
                                  g.readyBoth();
                                  g.play(1);
                                  g.h.say(g.two, "key a");
                                  g.play(2);
                                },
                                {"start 15000 1", "pass 1 up", "pass 2 a", "pass 3"},
                                false,
                                "4"}),
    [](const testing::TestParamInfo<ArrivalCase>& named) { return named.param.name; });

// Seat 2 drops after two passes, so the catch-up ends with the pause the seats heard.
TEST(LobbyWatch, AWatcherArrivingDuringAPauseHearsItAndTheResume) {
  Harness h;
  Game g(h);
  g.play(2);
  h.drop(g.two);
  const ConnectionId w = watcher(h, g.code, 1);
  EXPECT_EQ(h.take(w), (Messages{"watching " + g.code, "line 1", "start 15000 1", "pass 1",
                                 "pass 2", "pause waiting for player 2: link lost"}));
  // Seat 2 comes back on a new connection with its token, naming pass 3 because it already had
  // passes 1 and 2.
  const ConnectionId back = h.open("127.0.0.3");
  h.say(back, "hello 1 " + kLevels);
  h.say(back, "rejoin " + g.code + " " + g.tokenTwo + " 3");
  g.two = back;
  // The watcher gets the same 3000 ms countdown as the seats.
  EXPECT_EQ(h.take(w), Messages{"resume 3000"});
  // Six waits of 500 ms use up the 3000 ms resume. The pings keep both seats' links from going
  // silent meanwhile.
  for (int i = 0; i < 6; ++i) {
    h.wait(500ms);
    h.say(g.one, "ping");
    h.say(g.two, "ping");
  }
  g.play(1);
  EXPECT_EQ(h.take(w), Messages{"pass 3"});
}

// In a one-keyboard room either seat may send any key, so the watcher's presses here are keys a
// seat could send.
TEST(LobbyWatch, AWatchersPressesAreNeverFiledAndItsComingAndGoingLeavesTheClockAlone) {
  Harness h;
  Game g(h, {"1"}, 150000, "create one-keyboard");
  const ConnectionId w = watcher(h, g.code, 1);
  for (const std::string key : {"up", "w", "esc", "a"}) {
    h.say(w, "key " + key);
  }
  h.say(w, "ping");
  g.play(2);
  // One watcher is dropped and another leaves on its own; neither may disturb the passes.
  const ConnectionId gone = watcher(h, g.code, 2);
  h.drop(gone);
  g.play(1);
  const ConnectionId leaving = watcher(h, g.code, 3);
  h.say(leaving, "leave");
  g.play(1);
  // The prefix `pa` matches `pause` as well as `pass`. This expectation therefore also shows that
  // no pause was announced and that passes 1 to 4 came without a gap.
  EXPECT_EQ(withPrefix(h.take(g.one), "pa"), (Messages{"pass 1", "pass 2", "pass 3", "pass 4"}));
  EXPECT_EQ(withPrefix(h.take(w), "pa"), (Messages{"pass 1", "pass 2", "pass 3", "pass 4"}));
  EXPECT_TRUE(h.breached.empty());
  // The first watcher stays connected because the game has not ended.
  EXPECT_FALSE(h.closedByServer.contains(w));
  EXPECT_TRUE(h.closedByServer.contains(leaving));
  h.say(g.one, "end 4 1 lost " + kTrace);
  h.say(g.two, "end 4 1 lost " + kTrace);
  // Only the watcher pressed keys, so the room's key log has no presses, only the end at pass 4.
  const KeyScript script = parseKeyScript(h.keyLogs.at(g.code)->text);
  EXPECT_EQ(script.error, "");
  EXPECT_TRUE(script.presses.empty());
  ASSERT_TRUE(script.end.has_value());
  EXPECT_EQ(script.end->passes, 4);
}

struct WatcherBreachCase {
  // The placeholder CODE stands for the room's code.
  std::string message;  // CODE for the room's code
};

class LobbyWatcherBreach : public testing::TestWithParam<WatcherBreachCase> {};

TEST_P(LobbyWatcherBreach, AnythingButKeyPingOrLeaveDropsTheWatcherAlone) {
  Harness h;
  Game g(h);
  g.play(1);
  const ConnectionId w = watcher(h, g.code, 1);
  std::string message = GetParam().message;
  // Replaces the first CODE in the message, if there is one, with the real room code.
  if (const std::size_t at = message.find("CODE"); at != std::string::npos) {
    message.replace(at, 4, g.code);
  }
  h.say(w, message);
  EXPECT_EQ(h.breached, std::set<ConnectionId>{w});
  ASSERT_FALSE(h.log.empty());
  // The log names only the message's first word; for example, `hash 1 1 0badf00d` is logged as
  // `hash`.
  EXPECT_EQ(h.log.back(), "connection " + std::to_string(w) + " dropped: " +
                              message.substr(0, message.find(' ')) + " from a watcher");
  // After its backlog is cleared, seat 1 gets passes 2 and 3, so the game goes on without the
  // dropped watcher.
  h.take(g.one);
  g.play(2);
  EXPECT_EQ(h.take(g.one), (Messages{"pass 2", "pass 3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LobbyWatcherBreach,
    testing::Values(WatcherBreachCase{"ready 150000"}, WatcherBreachCase{"line 1"},
                    WatcherBreachCase{"hash 1 1 0badf00d"},
                    WatcherBreachCase{"end 1 1 won " + kTrace}, WatcherBreachCase{"watch CODE"},
                    WatcherBreachCase{"join CODE"}, WatcherBreachCase{"create"}));

TEST(LobbyWatch, TakesAsManyWatchersAsTheCapThenRefusesClearly) {
  // The default, and an operator's own settings down to a single watcher.
  for (const std::size_t cap : {ServerLimits{}.watchersPerRoom, std::size_t{3}, std::size_t{1}}) {
    SCOPED_TRACE(cap);
    ServerLimits limits = roomyLimits();
    limits.watchersPerRoom = cap;
    Harness h(limits);
    Game g(h);
    std::vector<ConnectionId> watchers;
    for (std::size_t i = 0; i < cap; ++i) {
      watchers.push_back(watcher(h, g.code, static_cast<int>(i + 1)));
      EXPECT_EQ(h.take(watchers.back()).at(0), "watching " + g.code);
    }
    const ConnectionId refused = watcher(h, g.code, 100);
    // The refusal says `watcher` for a cap of 1 and `watchers` otherwise, and uses the display
    // form of the code.
    EXPECT_EQ(h.take(refused),
              Messages{"refused room " + displayRoomCode(g.code) + " has " + std::to_string(cap) +
                       (cap == 1 ? " watcher" : " watchers") + ", as many as it takes"});
    EXPECT_TRUE(h.closedByServer.contains(refused));
    EXPECT_FALSE(h.breached.contains(refused));
    // Watchers are counted apart from the two players.
    EXPECT_EQ(h.lobby.statistics().watchers, cap);
    EXPECT_EQ(h.lobby.statistics().players, 2U);
    // Dropping one watcher frees a place that the next one takes at once.
    h.drop(watchers.front());
    EXPECT_EQ(h.lobby.statistics().watchers, cap - 1);
    const ConnectionId next = watcher(h, g.code, 101);
    EXPECT_EQ(h.take(next).at(0), "watching " + g.code);
    EXPECT_EQ(h.lobby.statistics().watchers, cap);
  }
}

struct WatchRefusalCase {
  std::string name;
  // Runs any steps the case needs, then returns the code to watch.
  std::function<std::string(Harness&, Game&)> code;  // the code watched, after what it does
  std::string levels;
  std::string refusal;  // CODE for the room's code as people read it
};

class LobbyWatchRefusal : public testing::TestWithParam<WatchRefusalCase> {};

TEST_P(LobbyWatchRefusal, SaysWhy) {
  Harness h;
  Game g(h);
  g.play(1);
  const std::string code = GetParam().code(h, g);
  const ConnectionId w = watcher(h, code, 1, GetParam().levels);
  std::string refusal = GetParam().refusal;
  if (const std::size_t at = refusal.find("CODE"); at != std::string::npos) {
    // The placeholder CODE stands for the display form of the room's code.
    refusal.replace(at, 4, displayRoomCode(g.code));
  }
  EXPECT_EQ(h.take(w), Messages{"refused " + refusal});
  EXPECT_TRUE(h.closedByServer.contains(w));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, LobbyWatchRefusal,
    testing::Values(WatchRefusalCase{"NoRoom",
                                     [](Harness&, Game&) { return std::string("ZZZZ9999"); },
                                     kLevels, "no room ZZZZ-9999"},
                    WatchRefusalCase{"Levels", [](Harness&, Game& g) { return g.code; },
                                     kOtherLevels, "your level files differ from the room's"},
                    WatchRefusalCase{"Ended",
                                     [](Harness& h, Game& g) {
                                       // Once seat 1 leaves, the room is reported as ended rather
                                       // than as unknown.
                                       h.say(g.one, "leave");
                                       return g.code;
                                     },
                                     kLevels, "room CODE has ended"}),
    [](const testing::TestParamInfo<WatchRefusalCase>& named) { return named.param.name; });

struct EndCase {
  std::string name;
  std::function<void(Harness&, Game&)> end;
  std::string over;
};

class LobbyWatchEnd : public testing::TestWithParam<EndCase> {};

TEST_P(LobbyWatchEnd, TheWatcherHearsTheRoomsEndAsTheSeatsDo) {
  Harness h;
  Game g(h);
  g.play(2);
  const ConnectionId w = watcher(h, g.code, 1);
  // Discards the catch-up so that only the end remains to be checked.
  h.take(w);
  GetParam().end(h, g);
  EXPECT_EQ(withPrefix(h.take(w), "over"), Messages{"over " + GetParam().over});
  EXPECT_TRUE(h.closedByServer.contains(w));
  EXPECT_EQ(h.lobby.roomCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LobbyWatchEnd,
    testing::Values(EndCase{"Leave", [](Harness& h, Game& g) { h.say(g.two, "leave"); },
                            "player 2 left"},
                    EndCase{"Stop",
                            [](Harness& h, Game&) {
                              // The stop takes the harness's current time, and pump then delivers
                              // what it sent.
                              h.lobby.stop(h.now);
                              h.pump();
                            },
                            "server stopped"},
                    EndCase{"OutOfStep",
                            [](Harness& h, Game& g) {
                              // After one interval the seats report different hashes for pass 3,
                              // which ends the room out of step.
                              h.wait(g.interval);
                              h.say(g.one, "hash 3 1 00000001");
                              h.say(g.two, "hash 3 1 00000002");
                            },
                            "out of step at pass 3"},
                    EndCase{"LongPause",
                            [](Harness& h, Game& g) {
                              // With both seats gone, a wait just past two minutes ends the room;
                              // the reason given names player 1.
                              h.drop(g.one);
                              h.drop(g.two);
                              h.wait(2min + 1s);
                            },
                            "player 1 left"}),
    [](const testing::TestParamInfo<EndCase>& named) { return named.param.name; });

}  // namespace
}  // namespace duomaze
