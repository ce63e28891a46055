// Playing again runs the program afresh on the host that is already open: nothing of the game
// before may leak into the next one (the random draws, the key buffer, the file channels, the
// screen state all start again).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "record/KeyRecorder.h"
#include "record/TraceWriter.h"
#include "support/Player.h"

namespace duomaze {
namespace {

using Presses = std::multimap<int, std::string>;

// One program run on the host, from the prompt to the program end; its trace.
std::string playOn(HeadlessHost& host, const std::string& speed, const Presses& presses) {
  host.typeLine(speed);
  Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
  testing_support::Player player(host, presses);
  std::ostringstream trace;
  TraceWriter writer(trace);
  ObserverGroup observers({&player, &writer});
  EXPECT_EQ(runProgram(services, observers), 0);
  return trace.str();
}

TEST(PlayAgain, EachGameOnAHostAlreadyUsedGivesTheTraceOfAFreshRun) {
  const std::string right(std::string("\0M", 2));
  const std::string up(std::string("\0H", 2));
  // Games of different lengths and key loads: one ends with keys still in the buffer, one is
  // lost to a monster, one is given up at once.
  const std::vector<std::pair<std::string, Presses>> games = {
      {"0", {{2, right}, {3, right}, {3, right}, {3, right}, {4, "\x1b"}, {4, up}, {4, "w"}}},
      {"0", {}},
      {"1000000", {{1, "w"}, {2, "d"}, {6, "\x1b"}}},
  };
  HeadlessHost shared;
  std::vector<std::string> again;
  again.reserve(games.size());
  for (const auto& [speed, presses] : games) {
    again.push_back(playOn(shared, speed, presses));
  }
  for (std::size_t game = 0; game < games.size(); ++game) {
    HeadlessHost fresh;
    const std::string alone = playOn(fresh, games[game].first, games[game].second);
    EXPECT_EQ(again[game], alone) << "game " << game + 1 << " played after the others";
    EXPECT_NE(alone.find("\"event\":\"end\""), std::string::npos) << alone;
  }
}

}  // namespace
}  // namespace duomaze
