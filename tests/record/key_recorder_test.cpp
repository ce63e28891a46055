#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "record/KeyRecorder.h"
#include "record/KeyScript.h"
#include "record/TraceWriter.h"
#include "support/Replay.h"

namespace duomaze {
namespace {

using testing_support::runReplay;
using testing_support::TempFolder;

// Presses keys the way a player does: several may come in one pass, more than the keyboard
// buffer holds, and some passes poll a key pressed passes before.
class Player final : public GameObserver {
 public:
  Player(HeadlessHost& host, std::multimap<int, std::string> presses)
      : host_(host), presses_(std::move(presses)) {}
  void passStarting(int pass) override {
    const auto [first, last] = presses_.equal_range(pass);
    for (auto press = first; press != last; ++press) {
      host_.pressKey(press->second);
    }
  }

 private:
  HeadlessHost& host_;
  std::multimap<int, std::string> presses_;
};

TEST(KeyRecorder, ARecordedGameReplaysToTheSameTrace) {
  HeadlessHost host;
  host.typeLine("12abc");
  host.typeLine("3");
  Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
  std::multimap<int, std::string> presses = {{2, "8"}, {2, "8"}, {2, "w"}, {7, "a"}};
  for (int i = 0; i < 20; ++i) {
    presses.emplace(10, i % 2 == 0 ? std::string("\0M", 2) : "d");  // 20 presses: 5 dropped
  }
  presses.emplace(40, "\x1b");
  Player player(host, presses);
  std::ostringstream recording;
  std::ostringstream liveTrace;
  KeyRecorder recorder(recording, [] { return std::vector<std::string>{"12abc", "3"}; });
  TraceWriter trace(liveTrace);
  ObserverGroup observers({&player, &recorder, &trace});
  ASSERT_EQ(runProgram(services, observers), 0);
  EXPECT_TRUE(recording.str().starts_with("#@ duomaze-keys 1\n")) << recording.str();
  EXPECT_NE(recording.str().find("#@ speed 12abc\\n3\n"), std::string::npos) << recording.str();

  TempFolder scratch;
  const auto replayed = runReplay(scratch, {"--dir", DUOMAZE_SHIPPED_DATA_DIR}, recording.str());
  ASSERT_EQ(replayed.status, 0) << replayed.errors;
  std::vector<nlohmann::json> live;
  std::istringstream lines(liveTrace.str());
  for (std::string line; std::getline(lines, line);) {
    live.push_back(nlohmann::json::parse(line));
  }
  EXPECT_EQ(replayed.trace, live);
  ASSERT_GT(live.size(), 20U);
  EXPECT_EQ(live[1]["delay"], 3);
  EXPECT_EQ(live.back()["event"], "end");
}

TEST(KeyRecorder, AnErrorBeforeTheFirstLevelStillRecordsTheSpeed) {
  HeadlessHost host;
  host.typeLine("7");
  TempFolder empty;
  Services services(host, empty.path());
  std::ostringstream recording;
  KeyRecorder recorder(recording, [] { return std::vector<std::string>{"7"}; });
  EXPECT_EQ(runProgram(services, recorder), 0);
  EXPECT_EQ(parseKeyScript(recording.str()).speed, std::optional<std::string>("7"));
}

}  // namespace
}  // namespace duomaze
