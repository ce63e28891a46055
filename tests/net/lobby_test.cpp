// The lobby driven with a virtual clock: rooms from creation to their end, the pass clock at
// its exact deadlines, the filing of presses, the pauses, rejoining, and the key log that
// replays the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "net/LobbyHarness.h"
#include "net/Protocol.h"
#include "record/KeyScript.h"

namespace duomaze {
namespace {

using namespace testing_lobby;
using Messages = std::vector<std::string>;

const std::string kTrace(64, 'c');

ConnectionId greeted(Harness& h, std::string_view levels = kLevels) {
  const ConnectionId id = h.open("127.0.0.4");
  h.say(id, "hello 1 " + std::string(levels));
  return id;
}

TEST(Lobby, SeatsBothPlayersRelaysTheTypedLinesAndStartsTheClock) {
  Harness h;
  Game g(h, {"1.5", "", "a b"}, 150000, "create", false);
  EXPECT_TRUE(isRoomCode(g.code));
  EXPECT_TRUE(isSeatToken(g.tokenOne));
  EXPECT_TRUE(isSeatToken(g.tokenTwo));
  EXPECT_NE(g.tokenOne, g.tokenTwo);
  h.say(g.one, "line 2");
  g.readyBoth();
  EXPECT_EQ(h.take(g.one), (Messages{"joined", "start 15000 1"}));
  EXPECT_EQ(h.take(g.two), (Messages{"room " + g.code + " 2 " + g.tokenTwo, "line 1.5", "line",
                                     "line a\\x20b", "line 2", "start 15000 1"}));
  EXPECT_EQ(h.lobby.roomCount(), 1U);
  ASSERT_FALSE(h.log.empty());
  EXPECT_EQ(h.log.front(), "room " + displayRoomCode(g.code) + ": created by connection 1");
}

TEST(Lobby, ClosesEachPassAtItsAbsoluteDeadline) {
  Harness h;
  const ServerTime started = h.now;
  Game g(h);
  h.take(g.one);
  for (int pass = 1; pass <= 3; ++pass) {
    h.runUntil(started + pass * g.interval - 1ns);
    EXPECT_TRUE(withPrefix(h.take(g.one), "pass").empty()) << pass;
    h.runUntil(started + pass * g.interval);
    EXPECT_EQ(h.take(g.one), Messages{"pass " + std::to_string(pass)});
    g.hashAll(g.one);
    g.hashAll(g.two);
  }
}

struct IntervalCase {
  std::uint64_t steps;
  std::string start;
};

class LobbyInterval : public testing::TestWithParam<IntervalCase> {};

TEST_P(LobbyInterval, IsTheStepsAt100NanosecondsButNeverBelow10Milliseconds) {
  Harness h;
  Game g(h, {"1"}, GetParam().steps);
  EXPECT_EQ(withPrefix(h.take(g.two), "start"), Messages{GetParam().start});
}

INSTANTIATE_TEST_SUITE_P(Steps, LobbyInterval,
                         testing::Values(IntervalCase{0, "start 10000 1"},
                                         IntervalCase{99999, "start 10000 1"},
                                         IntervalCase{100001, "start 10000 1"},
                                         IntervalCase{150000, "start 15000 1"},
                                         IntervalCase{1234567, "start 123456 1"}));

TEST(Lobby, FilesPressesByArrivalTwelveAPassTheRestIntoTheNext) {
  Harness h;
  Game g(h);
  h.take(g.one);
  h.take(g.two);
  const std::vector<std::pair<ConnectionId, std::string>> presses = {
      {g.one, "up"}, {g.two, "w"},     {g.one, "down"}, {g.two, "x"}, {g.one, "left"},
      {g.two, "s"},  {g.one, "right"}, {g.two, "d"},    {g.one, "8"}, {g.two, "a"},
      {g.one, "2"},  {g.two, "q"},     {g.one, "6"},    {g.two, "e"}};
  for (const auto& [connection, key] : presses) {
    h.say(connection, "key " + key);
  }
  g.play(3);
  const Messages expected = {"pass 1 up w down x left s right d 8 a 2 q", "pass 2 6 e", "pass 3"};
  EXPECT_EQ(withPrefix(h.take(g.one), "pass"), expected);
  EXPECT_EQ(withPrefix(h.take(g.two), "pass"), expected);
}

TEST(Lobby, PressesBeforeTheStartGoIntoPassOne) {
  Harness h;
  Game g(h, {"1"}, 150000, "create", false);
  h.say(g.one, "key up");
  h.say(g.two, "key w");
  g.readyBoth();
  g.play(2);
  EXPECT_EQ(withPrefix(h.take(g.two), "pass"), (Messages{"pass 1 up w", "pass 2"}));
}

struct FilterCase {
  int seat;
  std::string key;
  bool oneKeyboard;
  bool filed;
};

class LobbyFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(LobbyFilter, FilesOnlyTheSeatsOwnKeysAndEscapeUnlessOneKeyboard) {
  const FilterCase& c = GetParam();
  Harness h;
  Game g(h, {"1"}, 150000, c.oneKeyboard ? "create one-keyboard" : "create");
  h.say(c.seat == 1 ? g.one : g.two, "key " + c.key);
  g.play(1);
  EXPECT_EQ(withPrefix(h.take(g.one), "pass"), Messages{c.filed ? "pass 1 " + c.key : "pass 1"});
  EXPECT_TRUE(h.breached.empty()) << "a key outside the seat's set keeps the connection";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LobbyFilter,
    testing::Values(FilterCase{1, "up", false, true}, FilterCase{1, "7", false, true},
                    FilterCase{1, "5", false, true}, FilterCase{1, "esc", false, true},
                    FilterCase{1, "w", false, false}, FilterCase{1, "a", false, false},
                    FilterCase{1, "f1", false, false}, FilterCase{2, "w", false, true},
                    FilterCase{2, "c", false, true}, FilterCase{2, "esc", false, true},
                    FilterCase{2, "up", false, false}, FilterCase{2, "8", false, false},
                    FilterCase{2, "z", false, false}, FilterCase{1, "w", true, true},
                    FilterCase{2, "up", true, true}, FilterCase{2, "f1", true, true}));

TEST(Lobby, FilesAtMostTwentyPressesASecondFromOneSeat) {
  Harness h;
  Game g(h, {"1"}, 1000000);  // 100 ms a pass: nothing overflows while we count
  for (int i = 0; i < 25; ++i) {
    h.say(g.one, "key up");
  }
  h.say(g.two, "key w");
  g.play(9);
  h.say(g.one, "key down");  // 900 ms later: the 20 are still within the second
  g.play(1);
  h.say(g.one, "key left");  // a second after the burst: filed again
  g.play(3);
  // Every filed key in filing order, each after a blank.
  std::string filed;
  for (const std::string& pass : withPrefix(h.take(g.one), "pass")) {
    const std::size_t keys = pass.find(' ', std::string_view("pass ").size());
    filed += keys == std::string::npos ? "" : pass.substr(keys);
  }
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    expected += " up";
  }
  EXPECT_EQ(filed, expected + " w left");
}

struct PauseCase {
  std::string name;
  std::uint64_t steps;
  std::function<void(Harness&, Game&)> cause;
  std::string text;
  std::function<void(Harness&, Game&)> cure;
};

class LobbyPause : public testing::TestWithParam<PauseCase> {};

TEST_P(LobbyPause, StopsTheClockUntilTheCauseGoesThenCountsDownThreeSeconds) {
  const PauseCase& c = GetParam();
  Harness h;
  Game g(h, {"1"}, c.steps);
  g.play(3);
  h.take(g.one);
  c.cause(h, g);
  Messages pauses;
  for (int i = 0; i < 40 && pauses.empty(); ++i) {
    h.wait(g.interval);
    g.hashAll(g.one);
    pauses = withPrefix(h.take(g.one), "pause");
  }
  ASSERT_EQ(pauses, Messages{"pause " + c.text});
  const int lastPass = g.hashed[g.one];
  for (int i = 0; i < 20; ++i) {
    h.wait(500ms);
    h.say(g.one, "ping");
  }
  Messages during = h.take(g.one);
  EXPECT_TRUE(withPrefix(during, "pass").empty());
  c.cure(h, g);
  EXPECT_EQ(withPrefix(h.take(g.one), "resume"), Messages{"resume 3000"});
  // Both keep in touch through the countdown, as clients do.
  for (int i = 0; i < 6; ++i) {
    h.wait(500ms);
    h.say(g.one, "ping");
    h.say(g.two, "ping");
  }
  h.wait(g.interval - 1ns);
  EXPECT_TRUE(withPrefix(h.take(g.one), "pass").empty());
  h.wait(1ns);
  EXPECT_EQ(h.take(g.one), Messages{"pass " + std::to_string(lastPass + 1)});
  EXPECT_EQ(h.lobby.roomCount(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LobbyPause,
    testing::Values(PauseCase{"LinkLost", 150000, [](Harness& h, Game& g) { h.drop(g.two); },
                              "waiting for player 2: link lost",
                              [](Harness& h, Game& g) {
                                const ConnectionId again = h.open();
                                h.say(again, "hello 1 " + kLevels);
                                h.say(again, "rejoin " + g.code + " " + g.tokenTwo + " " +
                                                 std::to_string(g.hashed[g.two] + 1));
                                g.two = again;
                              }},
                    // Silence comes before the seat falls behind only when a pass is long.
                    PauseCase{"Silent", 5000000, [](Harness&, Game&) {},
                              "waiting for player 2: no answer for 2 s",
                              [](Harness& h, Game& g) { h.say(g.two, "ping"); }},
                    PauseCase{"Behind", 150000,
                              [](Harness& h, Game& g) {
                                // It stays in touch but reports no pass.
                                for (int i = 0; i < 11; ++i) {
                                  h.wait(g.interval);
                                  h.say(g.two, "ping");
                                  g.hashAll(g.one);
                                }
                              },
                              "waiting for player 2: 11 passes behind",
                              [](Harness&, Game& g) { g.hashAll(g.two); }}),
    [](const testing::TestParamInfo<PauseCase>& named) { return named.param.name; });

// The silent cause above is a seat that sends nothing: its hashes stop with its pings.
TEST(Lobby, RenewsThePauseTextAsTheSilenceGrowsAtMostOnceASecond) {
  Harness h;
  Game g(h, {"1"}, 5000000);
  g.play(1);
  h.take(g.one);
  const ServerTime lastHeard = h.now;
  Messages pauses;
  for (int i = 0; i < 10; ++i) {
    h.wait(500ms);
    g.hashAll(g.one);
    h.say(g.one, "ping");
    for (const std::string& pause : withPrefix(h.take(g.one), "pause")) {
      pauses.push_back(pause + " at " + std::to_string((h.now - lastHeard) / 1ms));
    }
  }
  EXPECT_EQ(pauses, (Messages{"pause waiting for player 2: no answer for 2 s at 2000",
                              "pause waiting for player 2: no answer for 3 s at 3000",
                              "pause waiting for player 2: no answer for 4 s at 4000",
                              "pause waiting for player 2: no answer for 5 s at 5000"}));
}

TEST(Lobby, APauseOfTwoMinutesEndsTheRoomAndItsKeyLog) {
  Harness h;
  Game g(h);
  h.say(g.one, "key up");
  g.play(3);
  h.drop(g.two);
  for (int i = 0; i < 119; ++i) {
    h.wait(1s);
    h.say(g.one, "ping");
  }
  EXPECT_EQ(h.lobby.roomCount(), 1U);
  h.take(g.one);
  h.wait(1s);
  EXPECT_EQ(h.take(g.one), Messages{"over player 2 left"});
  EXPECT_TRUE(h.closedByServer.contains(g.one));
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  const MemoryLog& log = *h.keyLogs.at(g.code);
  EXPECT_EQ(log.text, "#@ duomaze-keys 1\n#@ speed 1\n1 up\n#@ end 3 1 player 2 left\n");
  EXPECT_EQ(log.flushes, 3);
  EXPECT_EQ(log.finishes, 1);
}

TEST(Lobby, ARejoinReplacesTheOldConnectionAndResendsThePassesAskedFor) {
  Harness h;
  Game g(h);
  g.play(3);
  h.say(g.one, "key 4");
  g.play(3);
  h.take(g.one);
  // The old link still looks open to the server.
  const ConnectionId again = h.open();
  h.say(again, "hello 1 " + kLevels);
  h.say(again, "rejoin " + g.code + " " + g.tokenTwo + " 3");
  EXPECT_TRUE(h.closedByServer.contains(g.two));
  EXPECT_FALSE(h.breached.contains(g.two));
  EXPECT_EQ(h.take(again), (Messages{"room " + g.code + " 2 " + g.tokenTwo, "start 15000 7",
                                     "pass 3", "pass 4 4", "pass 5", "pass 6"}));
  h.say(again, "hash 7 1 0badf00d");  // not closed yet
  EXPECT_TRUE(h.breached.contains(again));
}

TEST(Lobby, ARejoinBeforeTheStartGetsTheLinesAgain) {
  Harness h;
  Game g(h, {"x", "1"}, 150000, "create", false);
  h.drop(g.two);
  const ConnectionId again = h.open();
  h.say(again, "hello 1 " + kLevels);
  h.say(again, "rejoin " + g.code + " " + g.tokenTwo + " 1");
  EXPECT_EQ(h.take(again), (Messages{"room " + g.code + " 2 " + g.tokenTwo, "line x", "line 1"}));
  h.say(g.one, "ready 150000");
  h.say(again, "ready 150000");
  EXPECT_EQ(withPrefix(h.take(again), "start"), Messages{"start 15000 1"});
}

TEST(Lobby, EveryRoomAnswerOfAOneKeyboardRoomSaysSo) {
  Harness h;
  Game g(h, {"1"}, 150000, "create one-keyboard");
  g.play(1);
  const Messages joined = h.take(g.two);
  const ConnectionId againOne = greeted(h);
  h.say(againOne, "rejoin " + g.code + " " + g.tokenOne + " 2");
  const ConnectionId againTwo = greeted(h);
  h.say(againTwo, "rejoin " + g.code + " " + g.tokenTwo + " 2");
  const std::string suffix = " one-keyboard";
  EXPECT_EQ(withPrefix(joined, "room ").front(), "room " + g.code + " 2 " + g.tokenTwo + suffix);
  for (const ConnectionId id : {againOne, againTwo}) {
    const Messages answers = withPrefix(h.take(id), "room ");
    ASSERT_EQ(answers.size(), 1U) << id;
    EXPECT_TRUE(answers.front().ends_with(suffix)) << answers.front();
  }
  Harness plain;
  Game other(plain);
  EXPECT_FALSE(withPrefix(plain.take(other.two), "room ").front().ends_with(suffix));
}

struct LeaveCase {
  std::string name;
  // Brings the room to where a player leaves: started, joined, alone, after its own end.
  std::function<void(Harness&, Game&)> before;
  int seat;
  // What the other seat then gets, and the key log's text, empty when none was kept.
  Messages partnerGets;
  std::string keyLog;
};

class LobbyLeave : public testing::TestWithParam<LeaveCase> {};

TEST_P(LobbyLeave, EndsTheRoomAtOnceUnlessTheLeaversGameHadEnded) {
  const LeaveCase& c = GetParam();
  Harness h;
  Game g(h, {"1"}, 150000, "create", false);
  c.before(h, g);
  const ConnectionId leaver = c.seat == 1 ? g.one : g.two;
  const ConnectionId partner = c.seat == 1 ? g.two : g.one;
  h.take(leaver);
  h.take(partner);
  h.say(leaver, "leave");
  EXPECT_TRUE(h.closedByServer.contains(leaver));
  EXPECT_TRUE(h.breached.empty());
  EXPECT_TRUE(h.take(leaver).empty());
  EXPECT_EQ(h.take(partner), c.partnerGets);
  if (c.partnerGets.empty()) {
    // The other game reaches the end at the same pass.
    h.say(partner, "end 3 1 lost " + kTrace);
    EXPECT_EQ(h.take(partner), Messages{"over game over"});
  }
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  EXPECT_EQ(h.keyLogs.contains(g.code) ? h.keyLogs.at(g.code)->text : "", c.keyLog);
  // The code is spent.
  const ConnectionId late = greeted(h);
  h.say(late, "rejoin " + g.code + " " + g.tokenOne + " 1");
  EXPECT_EQ(h.take(late), Messages{"refused room " + displayRoomCode(g.code) + " has ended"});
}

INSTANTIATE_TEST_SUITE_P(
    Phases, LobbyLeave,
    testing::Values(LeaveCase{"Playing",
                              [](Harness& /*h*/, Game& g) {
                                g.readyBoth();
                                g.h.say(g.one, "key up");
                                g.play(3);
                              },
                              2,
                              {"over player 2 left"},
                              "#@ duomaze-keys 1\n#@ speed 1\n1 up\n#@ end 3 1 player 2 left\n"},
                    LeaveCase{
                        "BeforeTheStart", [](Harness&, Game&) {}, 1, {"over player 1 left"}, ""},
                    LeaveCase{"AfterItsOwnEnd",
                              [](Harness& h, Game& g) {
                                g.readyBoth();
                                g.play(3);
                                h.say(g.one, "end 3 1 lost " + kTrace);
                              },
                              1,
                              {},
                              "#@ duomaze-keys 1\n#@ speed 1\n#@ end 3 1 lost\n"}),
    [](const testing::TestParamInfo<LeaveCase>& named) { return named.param.name; });

TEST(Lobby, TheCreatorLeavingAnUnjoinedRoomEndsItAndALeaveWithoutASeatOnlyCloses) {
  Harness h;
  const ConnectionId one = greeted(h);
  h.say(one, "create");
  const std::string code = Game::field(h.take(one).at(0), 1);
  h.say(one, "leave");
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  EXPECT_TRUE(h.timers.empty());
  const ConnectionId late = greeted(h);
  h.say(late, "join " + code);
  EXPECT_EQ(h.take(late), Messages{"refused room " + displayRoomCode(code) + " has ended"});
  const ConnectionId unseated = greeted(h);
  h.say(unseated, "leave");
  EXPECT_TRUE(h.closedByServer.contains(unseated));
  EXPECT_TRUE(h.breached.empty());
}

struct MismatchCase {
  std::string name;
  std::string hashOne;
  std::string hashTwo;
};

class LobbyMismatch : public testing::TestWithParam<MismatchCase> {};

TEST_P(LobbyMismatch, EndsTheRoomAtThePassTheHashesDiffer) {
  Harness h;
  Game g(h);
  g.play(2);
  h.wait(g.interval);
  h.take(g.one);
  h.take(g.two);
  h.say(g.one, "hash 3 " + GetParam().hashOne);
  EXPECT_TRUE(h.take(g.one).empty());
  h.say(g.two, "hash 3 " + GetParam().hashTwo);
  EXPECT_EQ(h.take(g.one), Messages{"over out of step at pass 3"});
  EXPECT_EQ(h.take(g.two), Messages{"over out of step at pass 3"});
  EXPECT_EQ(h.keyLogs.at(g.code)->text,
            "#@ duomaze-keys 1\n#@ speed 1\n#@ end 3 1 out of step at pass 3\n");
  EXPECT_TRUE(h.breached.empty());
}

INSTANTIATE_TEST_SUITE_P(Fields, LobbyMismatch,
                         testing::Values(MismatchCase{"Hash", "1 00000001", "1 00000002"},
                                         MismatchCase{"Levels", "1 00000001", "2 00000001"}),
                         [](const testing::TestParamInfo<MismatchCase>& named) {
                           return named.param.name;
                         });

struct GameOverCase {
  std::string how;
  std::string logged;
};

class LobbyGameOver : public testing::TestWithParam<GameOverCase> {};

TEST_P(LobbyGameOver, BothEndsGiveGameOverAndTheKeyLogReplaysTheGame) {
  Harness h;
  Game g(h, {"x", "1.5"});
  h.say(g.one, "key up");
  h.say(g.two, "key esc");
  g.play(2);
  h.say(g.two, "key w");
  g.play(2);
  h.take(g.one);
  h.say(g.one, "end 4 2 " + GetParam().how + " " + kTrace);
  g.play(3);  // no pass closes once a game has ended
  EXPECT_TRUE(h.take(g.one).empty());
  h.say(g.two, "end 4 2 " + GetParam().how + " " + kTrace);
  EXPECT_EQ(h.take(g.one), Messages{"over game over"});
  EXPECT_EQ(withPrefix(h.take(g.two), "over"), Messages{"over game over"});
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  const MemoryLog& log = *h.keyLogs.at(g.code);
  EXPECT_EQ(log.finishes, 1);
  const KeyScript script = parseKeyScript(log.text);
  ASSERT_EQ(script.error, "");
  ASSERT_TRUE(script.speed.has_value());
  EXPECT_EQ(splitSpeedLines(*script.speed), (std::vector<std::string>{"x", "1.5"}));
  EXPECT_EQ(script.presses,
            (std::vector<ScriptedKey>{
                {1, *keyStringFromName("up")}, {1, *keyStringFromName("esc")}, {3, "w"}}));
  EXPECT_EQ(script.end, (RecordedEnd{4, 2, GetParam().logged}));
  EXPECT_TRUE(script.end->endedByItself());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LobbyGameOver,
                         testing::Values(GameOverCase{"won", "won"}, GameOverCase{"lost", "lost"},
                                         GameOverCase{"error-62", "error 62"}));

struct EndAgainCase {
  std::string name;
  bool rejoin;  // the second end comes on a new connection, after a rejoin
  std::string again;
  bool breach;
};

class LobbyEndAgain : public testing::TestWithParam<EndAgainCase> {};

TEST_P(LobbyEndAgain, TheSameEndTwiceCountsOnceAnotherBreaksTheProtocol) {
  const EndAgainCase& c = GetParam();
  Harness h;
  Game g(h);
  g.play(3);
  h.say(g.one, "end 3 1 lost " + kTrace);
  ConnectionId one = g.one;
  if (c.rejoin) {
    h.drop(g.one);
    one = greeted(h);
    h.say(one, "rejoin " + g.code + " " + g.tokenOne + " 4");
  }
  h.take(one);
  h.take(g.two);
  h.say(one, c.again);
  EXPECT_EQ(h.breached.contains(one), c.breach);
  EXPECT_TRUE(h.take(g.two).empty()) << "the room goes on, waiting for player 2's end";
  h.say(g.two, "end 3 1 lost " + kTrace);
  EXPECT_EQ(withPrefix(h.take(g.two), "over"), Messages{"over game over"});
  EXPECT_EQ(h.take(one), c.breach ? Messages{} : Messages{"over game over"});
  EXPECT_EQ(h.keyLogs.at(g.code)->text, "#@ duomaze-keys 1\n#@ speed 1\n#@ end 3 1 lost\n");
  EXPECT_EQ(std::count_if(h.log.begin(), h.log.end(),
                          [](const std::string& line) {
                            return line.find("player 1's game ended") != std::string::npos;
                          }),
            1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LobbyEndAgain,
    testing::Values(EndAgainCase{"Same", false, "end 3 1 lost " + kTrace, false},
                    EndAgainCase{"SameAfterRejoin", true, "end 3 1 lost " + kTrace, false},
                    EndAgainCase{"OtherTrace", false, "end 3 1 lost " + std::string(64, 'd'), true},
                    EndAgainCase{"OtherPasses", true, "end 2 1 lost " + kTrace, true},
                    EndAgainCase{"OtherOutcome", false, "end 3 1 won " + kTrace, true}),
    [](const testing::TestParamInfo<EndAgainCase>& named) { return named.param.name; });

TEST(Lobby, StopEndsEveryRoomAndFinishesItsKeyLog) {
  Harness h;
  Game g(h);
  h.say(g.one, "key 9");
  g.play(4);
  const ConnectionId waiting = h.open("127.0.0.5");
  h.say(waiting, "hello 1 " + kLevels);
  h.say(waiting, "create");
  h.take(g.one);
  h.take(waiting);
  h.lobby.stop(h.now);
  h.pump();
  EXPECT_EQ(h.take(g.one), Messages{"over server stopped"});
  EXPECT_EQ(h.take(waiting), Messages{"over server stopped"});
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  ASSERT_EQ(h.keyLogs.size(), 1U) << "a room that never started keeps no log";
  const MemoryLog& log = *h.keyLogs.at(g.code);
  EXPECT_EQ(log.text, "#@ duomaze-keys 1\n#@ speed 1\n1 9\n#@ end 4 1 server stopped\n");
  EXPECT_EQ(log.flushes, 4);
  EXPECT_EQ(log.finishes, 1);
  const KeyScript script = parseKeyScript(log.text);
  ASSERT_TRUE(script.end.has_value());
  EXPECT_FALSE(script.end->endedByItself());
}

TEST(Lobby, DifferentStepsEndTheRoom) {
  Harness h;
  Game g(h, {"1"}, 150000, "create", false);
  h.say(g.one, "ready 150000");
  h.say(g.two, "ready 150001");
  EXPECT_EQ(h.take(g.two).back(), "over the two games run at different speeds");
  EXPECT_EQ(h.lobby.roomCount(), 0U);
}

TEST(Lobby, AnUnjoinedRoomExpiresAfterTenMinutesAndItsCodeIsNeverReused) {
  Harness h;
  const ConnectionId one = h.open();
  h.say(one, "hello 1 " + kLevels);
  h.say(one, "create");
  const std::string code = Game::field(h.take(one).at(0), 1);
  h.wait(10min - 1ns);
  EXPECT_TRUE(h.take(one).empty());
  h.wait(1ns);
  EXPECT_EQ(h.take(one), Messages{"over room " + displayRoomCode(code) + " has expired"});
  EXPECT_EQ(h.lobby.roomCount(), 0U);
  EXPECT_TRUE(h.timers.empty());
  const ConnectionId late = h.open();
  h.say(late, "hello 1 " + kLevels);
  h.say(late, "join " + code);
  EXPECT_EQ(h.take(late), Messages{"refused room " + displayRoomCode(code) + " has expired"});
  // The random source gives the same code again: the server draws another.
  h.nextByte = 0;
  const ConnectionId next = h.open("127.0.0.6");
  h.say(next, "hello 1 " + kLevels);
  h.say(next, "create");
  EXPECT_NE(Game::field(h.take(next).at(0), 1), code);
}

struct RefusalCase {
  std::string name;
  // Opens a connection, sends what gets it refused, returns it; `g` is a running game.
  std::function<ConnectionId(Harness&, Game&)> act;
  std::string refusal;
};

class LobbyRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(LobbyRefusal, SaysWhyAndClosesTheConnection) {
  Harness h;
  Game g(h);
  g.play(1);
  const ConnectionId refused = GetParam().act(h, g);
  const std::string expected =
      std::regex_replace(GetParam().refusal, std::regex("CODE"), displayRoomCode(g.code));
  EXPECT_EQ(h.take(refused).back(), "refused " + expected);
  EXPECT_TRUE(h.closedByServer.contains(refused));
  EXPECT_FALSE(h.breached.contains(refused));
  EXPECT_EQ(h.lobby.roomCount(), 1U);
  g.play(1);
  EXPECT_EQ(withPrefix(h.take(g.one), "pass 2"), Messages{"pass 2"});
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, LobbyRefusal,
    testing::Values(RefusalCase{"Version",
                                [](Harness& h, Game&) {
                                  const ConnectionId id = h.open();
                                  h.say(id, "hello 2 " + kLevels);
                                  return id;
                                },
                                "protocol version 2, this server speaks 1"},
                    RefusalCase{"Levels",
                                [](Harness& h, Game& g) {
                                  const ConnectionId id = greeted(h, kOtherLevels);
                                  h.say(id, "rejoin " + g.code + " " + g.tokenTwo + " 1");
                                  return id;
                                },
                                "your level files differ from the room's"},
                    RefusalCase{"NoRoom",
                                [](Harness& h, Game&) {
                                  const ConnectionId id = greeted(h);
                                  h.say(id, "join ZZZZ9999");
                                  return id;
                                },
                                "no room ZZZZ-9999"},
                    RefusalCase{"Full",
                                [](Harness& h, Game& g) {
                                  const ConnectionId id = greeted(h);
                                  h.say(id, "join " + g.code);
                                  return id;
                                },
                                "room CODE is full"},
                    RefusalCase{"Token",
                                [](Harness& h, Game& g) {
                                  const ConnectionId id = greeted(h);
                                  h.say(id, "rejoin " + g.code + " " + std::string(32, 'f') + " 1");
                                  return id;
                                },
                                "no such seat in room CODE"},
                    RefusalCase{"Address",
                                [](Harness& h, Game&) {
                                  for (int i = 0; i < 4; ++i) {
                                    h.open("127.0.0.7");
                                  }
                                  return h.open("127.0.0.7");
                                },
                                "too many connections from your address, at most 4"}),
    [](const testing::TestParamInfo<RefusalCase>& named) { return named.param.name; });

TEST(Lobby, AnEndedRoomsCodeIsRefusedAsEnded) {
  Harness h;
  Game g(h);
  g.play(1);
  h.say(g.one, "end 1 1 lost " + kTrace);
  h.say(g.two, "end 1 1 lost " + kTrace);
  const ConnectionId id = greeted(h);
  h.say(id, "rejoin " + g.code + " " + g.tokenOne + " 1");
  EXPECT_EQ(h.take(id), Messages{"refused room " + displayRoomCode(g.code) + " has ended"});
}

struct BreachCase {
  std::string name;
  int seat;
  std::string message;
  bool binary = false;
};

class LobbyBreach : public testing::TestWithParam<BreachCase> {};

TEST_P(LobbyBreach, DropsOnlyThatConnectionAndPausesItsRoom) {
  const BreachCase& c = GetParam();
  Harness h;
  Game a(h);
  Game b(h);
  a.play(2);
  b.hashAll(b.one);
  b.hashAll(b.two);
  h.take(a.one);
  h.take(a.two);
  h.take(b.one);
  const ConnectionId breaker = c.seat == 1 ? a.one : a.two;
  const ConnectionId partner = c.seat == 1 ? a.two : a.one;
  h.say(breaker, c.message, c.binary);
  EXPECT_EQ(h.breached, std::set<ConnectionId>{breaker});
  EXPECT_EQ(h.closedByServer, std::set<ConnectionId>{breaker});
  EXPECT_EQ(h.take(partner),
            Messages{"pause waiting for player " + std::to_string(c.seat) + ": link lost"});
  EXPECT_TRUE(h.take(breaker).empty());
  EXPECT_EQ(std::count_if(h.log.begin(), h.log.end(),
                          [&](const std::string& line) {
                            return line.starts_with("connection " + std::to_string(breaker) +
                                                    " dropped: ");
                          }),
            1);
  b.play(1);
  EXPECT_EQ(withPrefix(h.take(b.one), "pause"), Messages{});
  EXPECT_EQ(withPrefix(h.take(b.two), "pass 3"), Messages{"pass 3"});
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LobbyBreach,
    testing::Values(BreachCase{"LineFromSeatTwo", 2, "line 1.5"},
                    BreachCase{"Binary", 1, "key up", true},
                    BreachCase{"DoubledSpace", 1, "key  up"},
                    BreachCase{"TooLong", 1, "line " + std::string(124, 'x')},
                    BreachCase{"NonAscii", 2, "key \xc3\xa9"},
                    BreachCase{"ControlByte", 2, std::string("ping\0", 5)},
                    BreachCase{"HashNotClosed", 2, "hash 3 1 0badf00d"},
                    BreachCase{"HashOutOfOrder", 1, "hash 1 1 0badf00d"},
                    BreachCase{"SecondHello", 1, "hello 1 " + kLevels},
                    BreachCase{"CreateWhenSeated", 2, "create"},
                    BreachCase{"ReadyAfterStart", 1, "ready 150000"},
                    BreachCase{"LineAfterStart", 1, "line 1"},
                    BreachCase{"EndBeyondTheClock", 2, "end 9 1 won " + kTrace},
                    BreachCase{"ServerVerb", 2, "pass 1"}),
    [](const testing::TestParamInfo<BreachCase>& named) { return named.param.name; });

TEST(Lobby, AnythingButHelloFirstIsABreach) {
  for (const std::string message : {"key up", "create", "join 23456789", "ping"}) {
    Harness h;
    const ConnectionId id = h.open();
    h.say(id, message);
    EXPECT_EQ(h.breached, std::set<ConnectionId>{id}) << message;
    EXPECT_TRUE(h.take(id).empty());
  }
}

}  // namespace
}  // namespace duomaze
