// Two headless clients play one room of the real duomaze-server on 127.0.0.1: both ends give
// the same game, and the server's key log replays to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/OnlineSeat.h"
#include "support/Replay.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::ChildProcess;
using testing_support::serverUrl;
using Seat = testing_support::OnlineSeat;
using testing_support::readWholeFile;
using testing_support::runReplay;
using testing_support::ServerProcess;
using testing_support::TempFolder;
using testing_support::traceRecords;

// Far beyond what a game of a few dozen passes at 10 ms a pass takes on a loaded machine.
constexpr auto kGameTime = 60s;
constexpr auto kAnswerTime = 20s;

// The polled keys of a trace, in order.
std::vector<std::string> keysPlayed(const std::vector<json>& trace) {
  std::vector<std::string> keys;
  for (const json& record : trace) {
    if (record["event"] == "pass" && !record["key"].get<std::string>().empty()) {
      keys.push_back(record["key"]);
    }
  }
  return keys;
}

TEST(OnlineReplay, TwoSeatsPlayOneGameThatTheServersKeyLogReplays) {
  TempFolder scratch;
  const std::filesystem::path logs = scratch.path() / "logs";
  std::filesystem::create_directories(logs);
  ServerProcess server({"--listen", "127.0.0.1:0", "--record-dir", logs.string()});
  const std::string url = serverUrl(server);
  ASSERT_NE(url, "ws://127.0.0.1:0/") << server.errors();

  // Player 1's keys; the creator also types a refused line before the speed. Player 2's keys,
  // with one of player 1's that its seat may not give, and the Escape that ends the game.
  Seat creator(scratch, "creator", {"--server", url, "--create", "--speed", "fast\\n0"},
               "3 left\n6 up\n9 right\n12 down\n");
  const std::string roomLine = creator.process().waitForErrorLine("room ", kAnswerTime);
  std::smatch code;
  ASSERT_TRUE(
      std::regex_match(roomLine, code, std::regex("room ([2-9A-HJ-NP-Z]{4})-([2-9A-HJ-NP-Z]{4})")))
      << roomLine << creator.process().errors();
  // Typed as a person might: lower case, without the dash.
  std::string typed = code[1].str() + code[2].str();
  std::transform(typed.begin(), typed.end(), typed.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  Seat joiner(scratch, "joiner", {"--server", url, "--join", typed}, "4 a\n7 up\n10 w\n40 esc\n");

  ASSERT_EQ(creator.process().wait(kGameTime), 0) << creator.process().errors();
  ASSERT_EQ(joiner.process().wait(kGameTime), 0) << joiner.process().errors();

  const std::string trace = creator.trace();
  EXPECT_EQ(joiner.trace(), trace);
  const std::vector<json> records = traceRecords(trace);
  ASSERT_GE(records.size(), 3U);
  EXPECT_EQ(records.back()["event"], "end");
  // Every press of either seat that its seat may give, in its seat's order; the joiner's "up"
  // is not filed. Each seat's presses keep their order whatever the other's did between them.
  const std::vector<std::string> played = keysPlayed(records);
  std::vector<std::string> playerOne;
  std::vector<std::string> playerTwo;
  for (const std::string& key : played) {
    (key == "a" || key == "w" ? playerTwo : playerOne).push_back(key);
  }
  EXPECT_EQ(playerOne, (std::vector<std::string>{"left", "up", "right", "down", "esc"}));
  EXPECT_EQ(playerTwo, (std::vector<std::string>{"a", "w"}));
  EXPECT_EQ(played.back(), "esc");

  // The joiner's prompt shows what the creator typed, refusal included.
  const std::string console = creator.process().output();
  EXPECT_NE(console.find("fast\nKorrigieren Sie die Eingabe\n"), std::string::npos) << console;
  EXPECT_EQ(joiner.process().output(), console);

  // The server's key log is a key script of the same game.
  const std::filesystem::path keyLog = logs / (code[1].str() + code[2].str() + ".keys");
  ASSERT_TRUE(std::filesystem::exists(keyLog)) << server.errors();
  const auto replayed = runReplay(scratch, {"--dir", DUOMAZE_GAME_DIR, "--keys", keyLog.string()});
  EXPECT_EQ(replayed.status, 0) << replayed.errors;
  EXPECT_EQ(replayed.trace, records);
  EXPECT_EQ(replayed.console, console);
  EXPECT_EQ(server.stop(), 0);
}

TEST(OnlineReplay, ASeatEndedBySigtermLeavesAndTheOtherEndsAtOnceWithStatusZero) {
  TempFolder scratch;
  const std::filesystem::path logs = scratch.path() / "logs";
  std::filesystem::create_directories(logs);
  ServerProcess server({"--listen", "127.0.0.1:0", "--record-dir", logs.string()});
  const std::string url = serverUrl(server);
  ASSERT_NE(url, "ws://127.0.0.1:0/") << server.errors();
  // 40 ms a pass; neither script ends the game.
  Seat creator(scratch, "creator", {"--server", url, "--create", "--speed", "400000"}, "3 left\n");
  const std::string code = testing_support::createdRoomCode(creator, kAnswerTime);
  ASSERT_FALSE(code.empty()) << creator.process().errors();
  Seat joiner(scratch, "joiner", {"--server", url, "--join", code}, "4 a\n");
  const auto startBy = std::chrono::steady_clock::now() + kAnswerTime;
  while (server.errors().find(": started") == std::string::npos &&
         std::chrono::steady_clock::now() < startBy) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_NE(server.errors().find(": started"), std::string::npos) << server.errors();
  std::this_thread::sleep_for(1s);

  joiner.process().signal(SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(joiner.process().wait(kAnswerTime), 128 + SIGTERM) << joiner.process().errors();
  EXPECT_EQ(creator.process().wait(kAnswerTime), 0) << creator.process().errors();
  // Told at once, not after the two minutes a lost link is waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 10s);
  EXPECT_NE(creator.process().errors().find("player 2 left"), std::string::npos)
      << creator.process().errors();
  const std::string keyLog = readWholeFile(logs / (code + ".keys"));
  EXPECT_TRUE(std::regex_search(keyLog, std::regex("\n#@ end [0-9]+ 1 player 2 left\n$")))
      << keyLog;
  EXPECT_NE(server.errors().find("ended: player 2 left"), std::string::npos) << server.errors();
  EXPECT_EQ(server.stop(), 0);
}

TEST(OnlineReplay, ARefusedSeatIsOneLineAndStatusOne) {
  TempFolder scratch;
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::string url = serverUrl(server);
  int freePort = 0;
  {
    ServerProcess gone({"--listen", "127.0.0.1:0"});
    freePort = gone.port();
    EXPECT_EQ(gone.stop(), 0);
  }
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  const std::vector<Case> cases{
      {{"--server", url, "--join", "ABCD-EFGH"}, "no room ABCD-EFGH"},
      {{"--server", url, "--watch", "ABCD-EFGH"}, "no room ABCD-EFGH"},
      {{"--server", "ws://127.0.0.1:" + std::to_string(freePort), "--watch", "ABCD-EFGH"},
       "no connection to the server"},
      {{"--server", "ws://127.0.0.1:" + std::to_string(freePort), "--create"},
       "no connection to the server"},
  };
  for (const Case& one : cases) {
    Seat seat(scratch, "seat", one.arguments, "");
    EXPECT_EQ(seat.process().wait(kAnswerTime), 1) << one.says;
    const std::string errors = seat.process().errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(one.says), std::string::npos) << errors;
    EXPECT_EQ(seat.process().output(), "") << one.says;
  }
}

TEST(OnlineReplay, OptionsThatDoNotFitAreRefusedWithStatusTwo) {
  TempFolder scratch;
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases{
      {{"--create"}, "need --server"},
      {{"--join", "ABCD-EFGH"}, "need --server"},
      {{"--server", "ws://127.0.0.1:1"}, "needs one of --create"},
      {{"--server", "ws://127.0.0.1:1", "--create", "--join", "ABCD-EFGH"},
       "needs one of --create"},
      {{"--server", "ftp://127.0.0.1:1", "--create"}, "scheme must be"},
      {{"--server", "ws://127.0.0.1:99999", "--create"}, "from 1 to 65535"},
      {{"--server", "ws://127.0.0.1:1", "--join", "ABCD-EFG1"}, "a room code is 8 characters"},
      {{"--server", "ws://127.0.0.1:1", "--join", ""}, "needs one of --create"},
      {{"--server", "ws://127.0.0.1:1", "--join", "ABCDEFGH", "--speed", "5"}, "creator types"},
      {{"--server", "ws://127.0.0.1:1", "--create", "--level", "lvl02.dat"}, "first level"},
      {{"--server", "ws://127.0.0.1:1", "--watch", "ABCD-EFGH", "--keys", "k"},
       "a watcher presses no keys"},
      {{"--server", "ws://127.0.0.1:1", "--watch", "ABCD"}, "a room code is 8 characters"},
  };
  for (const auto& [arguments, says] : cases) {
    const auto run = runReplay(scratch, arguments);
    EXPECT_EQ(run.status, 2) << says;
    EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
    EXPECT_TRUE(run.console.empty()) << says;
  }
}

}  // namespace
}  // namespace duomaze
