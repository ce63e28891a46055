// A room of the real duomaze-server where player 2 plays through a proxy that delays, jitters
// and stalls the link, and in one case cuts it mid-game: both ends still give one game, the
// one the server's key log replays to.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DelayProxy.h"
#include "support/OnlineSeat.h"
#include "support/Replay.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::DelayProxy;
using testing_support::OnlineSeat;
using testing_support::readWholeFile;
using testing_support::ServerProcess;
using testing_support::TempFolder;

// The time allowed for one answer, such as a room code or the replay tool's run.
constexpr auto kAnswerTime = 10s;
// A game of 200 passes at 40 ms, a pause and its countdown: well within this.
constexpr auto kGameTime = 25s;

// 40 ms a pass. Both scripts move their players; player 2 gives up at pass 200, unless the
// game ended before.
const std::string kSpeed = "400000";
// Each line is a pass number and a key; the creator's last key falls at pass 150, before the
// joiner's Escape.
const std::string kCreatorKeys = "5 left\n20 up\n40 right\n60 down\n90 left\n120 up\n150 right\n";
// Player 2 moves with a, w, s and d, and its Escape at pass 200 is the only key in either script
// that ends the game.
const std::string kJoinerKeys = "8 a\n30 w\n50 d\n80 s\n110 a\n140 w\n170 d\n200 esc\n";

// One link setup: name becomes the test's suffix, faults are handed to DelayProxy, and cut turns
// on the pause and rejoin log checks.
struct ProxyCase {
  std::string name;
  std::vector<std::string> faults;
  bool cut;
};

class OnlineProxy : public testing::TestWithParam<ProxyCase> {};

TEST_P(OnlineProxy, BothEndsGiveTheGameTheKeyLogReplays) {
  if (!DelayProxy::pythonFound()) {
    GTEST_SKIP() << "python3 is not installed: no delaying proxy";
  }
  const ProxyCase& c = GetParam();
  TempFolder scratch;
  const std::filesystem::path logs = scratch.path() / "logs";
  std::filesystem::create_directories(logs);
  // Port 0 lets the server pick a free port, which port() reads back; key logs are written under
  // logs.
  ServerProcess server({"--listen", "127.0.0.1:0", "--record-dir", logs.string()});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  const std::string direct = "ws://127.0.0.1:" + std::to_string(port) + "/";
  // Only the joiner goes through the proxy, while the creator talks to the server directly.
  DelayProxy proxy(scratch, port, c.faults);
  const std::string proxied = proxy.url();
  ASSERT_FALSE(proxied.empty()) << proxy.errors();

  OnlineSeat creator(scratch, "creator", {"--server", direct, "--create", "--speed", kSpeed},
                     kCreatorKeys);
  // The joiner needs the room code, so it starts only once the creator has been given its room.
  const std::string code = testing_support::createdRoomCode(creator, kAnswerTime);
  ASSERT_FALSE(code.empty()) << creator.process().errors();
  OnlineSeat joiner(scratch, "joiner", {"--server", proxied, "--join", code}, kJoinerKeys);

  EXPECT_EQ(joiner.process().wait(kGameTime), 0) << joiner.process().errors();
  EXPECT_EQ(creator.process().wait(kGameTime), 0) << creator.process().errors();
  const std::string trace = creator.trace();
  ASSERT_NE(trace.find("\"event\":\"end\""), std::string::npos) << trace.substr(0, 400);
  // Both seats must write identical traces even though one of the links is delayed.
  EXPECT_EQ(joiner.trace(), trace);

  // The key log plays the same game, byte for byte.
  const std::filesystem::path keyLog = logs / (code + ".keys");
  ASSERT_TRUE(std::filesystem::exists(keyLog)) << server.errors();
  const std::filesystem::path replayed = scratch.path() / "replayed.jsonl";
  ChildProcess replay({DUOMAZE_REPLAY_PATH, "--dir", DUOMAZE_GAME_DIR, "--keys", keyLog.string(),
                       "--trace", replayed.string()},
                      scratch.path() / "replay.out", scratch.path() / "replay.err");
  EXPECT_EQ(replay.wait(kAnswerTime), 0) << replay.errors();
  // Replaying the server's key log against the game's own levels gives the trace the players
  // wrote.
  EXPECT_EQ(readWholeFile(replayed), trace);

  const std::string log = server.errors();
  // Codes appear in the log as two groups of four joined by a dash, so ABCDEFGH is shown as
  // ABCD-EFGH.
  const std::string room = "room " + code.substr(0, 4) + "-" + code.substr(4) + ": ";
  EXPECT_NE(log.find(room + "both games ended alike"), std::string::npos) << log;
  // With a cut, the log must show the room pausing for player 2, the rejoin, and the resume, each
  // at some pass number.
  if (c.cut) {
    EXPECT_NE(proxy.errors().find("cut"), std::string::npos) << proxy.errors();
    EXPECT_TRUE(std::regex_search(
        log, std::regex(room + "paused at pass [0-9]+: waiting for player 2: link lost")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(room + "player 2 rejoined on connection")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(room + "resumed at pass [0-9]+"))) << log;
  }
  EXPECT_EQ(server.stop(), 0);
}

// Both cases share these options, so the only difference between them is the cut.
const std::vector<std::string> kSlowLink{"--delay-ms",      "30", "--jitter-ms", "10",
                                         "--stall-percent", "3",  "--stall-ms",  "200",
                                         "--seed",          "7"};

// Faults is taken by value, so kSlowLink stays unchanged and only the copy gains the cut option.
std::vector<std::string> withCut(std::vector<std::string> faults) {
  // About pass 60 of 200.
  faults.insert(faults.end(), {"--cut-at", "3"});
  return faults;
}

INSTANTIATE_TEST_SUITE_P(Links, OnlineProxy,
                         testing::Values(ProxyCase{"Delayed", kSlowLink, false},
                                         ProxyCase{"DelayedAndCut", withCut(kSlowLink), true}),
                         [](const testing::TestParamInfo<ProxyCase>& named) {
                           // The case's name becomes the test name's suffix, so it must be a valid
                           // test identifier.
                           return named.param.name;
                         });

}  // namespace
}  // namespace duomaze
