// What the lobby counts for the operator's pages: the rooms and seated players now, the passes
// closed and presses filed since it began (ended rooms included), and the refusals by kind,
// with what varies from client to client (codes, numbers) taken out.
#include <gtest/gtest.h>

#include "net/LobbyHarness.h"

namespace duomaze {
namespace {

using namespace testing_lobby;

TEST(LobbyStatistics, CountRoomsPlayersPassesAndPressesEndedRoomsIncluded) {
  Harness h;
  EXPECT_EQ(h.lobby.statistics().rooms, 0U);
  Game g(h);
  h.say(g.one, "key up");
  h.say(g.two, "key w");
  g.play(3);
  LobbyStatistics now = h.lobby.statistics();
  EXPECT_EQ(now.rooms, 1U);
  EXPECT_EQ(now.players, 2U);
  EXPECT_EQ(now.passesClosed, 3U);
  EXPECT_EQ(now.pressesFiled, 2U);

  // A room waiting for its second player: one more room, one more player, no pass.
  const ConnectionId waiting = h.open("127.0.0.9");
  h.say(waiting, "hello 1 " + kLevels);
  h.say(waiting, "create");
  now = h.lobby.statistics();
  EXPECT_EQ(now.rooms, 2U);
  EXPECT_EQ(now.players, 3U);

  h.say(g.one, "leave");
  g.play(2);
  now = h.lobby.statistics();
  EXPECT_EQ(now.rooms, 1U);
  EXPECT_EQ(now.players, 1U);
  EXPECT_EQ(now.passesClosed, 3U);
  EXPECT_EQ(now.pressesFiled, 2U);
}

TEST(LobbyStatistics, RefusalsAreCountedByKind) {
  Harness h;
  const std::vector<std::pair<std::string, std::string>> asks{
      {"hello 1 " + kLevels, "join ABCDEFGH"},
      {"hello 1 " + kLevels, "join 23456789"},
      {"hello 7 " + kLevels, ""},
      {"hello 12 " + kLevels, ""},
  };
  for (const auto& [hello, then] : asks) {
    const ConnectionId id = h.open("127.0.0.5");
    h.say(id, hello);
    if (!then.empty()) {
      h.say(id, then);
    }
  }
  const auto refusals = h.lobby.statistics().refusals;
  EXPECT_EQ(refusals, (std::map<std::string, std::uint64_t>{
                          {"no room CODE", 2},
                          {"protocol version N, this server speaks N", 2},
                      }));
}

}  // namespace
}  // namespace duomaze
