// The load program's bots speak the protocol as a game does: the greeting, ready for a pass
// every 100 ms, about four presses a second of their own seat's keys, a hash for every pass
// from the one the server named (the same on both seats given the same passes), pings when
// silent.
#include "Bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace duomaze::load {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> answer(Bot& bot, const std::string& message, LoadTime now) {
  std::vector<std::string> out;
  bot.received(message, now, out);
  return out;
}

TEST(LoadBot, GreetsAndGetsReadyAsItsSeatMust) {
  const LoadTime t0{};
  Bot one(1, 7);
  Bot two(2, 8);
  EXPECT_EQ(one.greet(""), (std::vector<std::string>{"hello 1 " + std::string(64, '0'), "create"}));
  EXPECT_EQ(two.greet("ABCDEFGH").back(), "join ABCDEFGH");
  EXPECT_TRUE(answer(one, "room ABCDEFGH 1 0123456789abcdef0123456789abcdef", t0).empty());
  EXPECT_EQ(one.code(), "ABCDEFGH");
  EXPECT_EQ(answer(one, "joined", t0), std::vector<std::string>{"ready 1000000"});
  EXPECT_EQ(answer(two, "room ABCDEFGH 2 0123456789abcdef0123456789abcdef", t0),
            std::vector<std::string>{"ready 1000000"});
  EXPECT_FALSE(one.started());
  EXPECT_TRUE(answer(one, "start 100000 1", t0).empty());
  EXPECT_TRUE(one.started());
}

TEST(LoadBot, HashesAgreeOnTheSamePassesAndDifferOnOthers) {
  const LoadTime t0{};
  Bot one(1, 1);
  Bot two(2, 2);
  Bot other(2, 3);
  for (Bot* bot : {&one, &two, &other}) {
    answer(*bot, "start 100000 2", t0);
  }
  const std::vector<std::string> passes{"pass 1 up", "pass 2", "pass 3 w left", "pass 4"};
  for (const std::string& pass : passes) {
    const auto a = answer(one, pass, t0);
    const auto b = answer(two, pass, t0);
    const auto c = answer(other, pass == "pass 3 w left" ? "pass 3 left w" : pass, t0);
    EXPECT_EQ(a, b) << pass;
    if (pass == "pass 1 up") {
      // Before the pass the server named, no hash.
      EXPECT_TRUE(a.empty());
      continue;
    }
    ASSERT_EQ(a.size(), 1U) << pass;
    EXPECT_EQ(a[0].rfind("hash " + pass.substr(5, 1) + " 1 ", 0), 0U) << a[0];
    EXPECT_EQ(a[0].size(), std::string("hash 2 1 ").size() + 8) << a[0];
    if (pass >= "pass 3") {
      EXPECT_NE(a, c) << pass;
    }
  }
  EXPECT_EQ(one.counts().passes, 4U);
  EXPECT_EQ(one.counts().hashes, 3U);
}

TEST(LoadBot, PressesItsOwnKeysAboutFourTimesASecondAndPingsWhenSilent) {
  for (const int seat : {1, 2}) {
    Bot bot(seat, 42);
    const LoadTime t0{};
    answer(bot, "room ABCDEFGH " + std::to_string(seat) + " 0123456789abcdef0123456789abcdef", t0);
    answer(bot, "start 100000 1", t0);
    std::vector<std::string> sent;
    for (auto t = t0; t < t0 + 20s; t += 10ms) {
      bot.tick(t, sent);
    }
    const auto& keys = Bot::kKeys.at(static_cast<std::size_t>(seat - 1));
    std::size_t presses = 0;
    for (const std::string& message : sent) {
      ASSERT_EQ(message.rfind("key ", 0), 0U) << message;
      EXPECT_NE(std::find(keys.begin(), keys.end(), message.substr(4)), keys.end()) << message;
      ++presses;
    }
    EXPECT_GE(presses, 70U);
    EXPECT_LE(presses, 90U);
    EXPECT_EQ(bot.counts().presses, presses);

    // Ended: nothing more; a seated bot that is not playing pings after a second of silence.
    Bot waiting(seat, 1);
    std::vector<std::string> quiet;
    answer(waiting, "room ABCDEFGH " + std::to_string(seat) + " 0123456789abcdef0123456789abcdef",
           t0);
    waiting.tick(t0 + 500ms, quiet);
    EXPECT_TRUE(quiet.empty());
    waiting.tick(t0 + 1100ms, quiet);
    EXPECT_EQ(quiet, std::vector<std::string>{"ping"});
    answer(bot, "over player 1 left", t0 + 20s);
    std::vector<std::string> after;
    bot.tick(t0 + 30s, after);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(bot.ended(), "over player 1 left");
  }
}

}  // namespace
}  // namespace duomaze::load
