// A watcher of a room of the real duomaze-server on 127.0.0.1, arriving mid-game: it catches up
// with the passes closed so far and follows to the end, and its trace is the players'. One whose
// link is cut mid-game watches again and still writes the players' trace.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/DelayProxy.h"
#include "support/OnlineSeat.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::DelayProxy;
using testing_support::serverUrl;
using Seat = testing_support::OnlineSeat;
using testing_support::ServerProcess;
using testing_support::TempFolder;

constexpr auto kGameTime = 60s;
constexpr auto kAnswerTime = 20s;

// Waits until the server's log matches `pattern`; the match, or empty at the deadline.
std::smatch waitForLog(ServerProcess& server, const std::regex& pattern,
                       std::chrono::seconds timeout, std::string& log) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::smatch match;
  for (;;) {
    log = server.errors();
    if (std::regex_search(log, match, pattern) || std::chrono::steady_clock::now() > deadline) {
      return match;
    }
    std::this_thread::sleep_for(20ms);
  }
}

TEST(OnlineWatch, AWatcherArrivingMidGameWritesThePlayersTraceAndEndsWithTheRoom) {
  TempFolder scratch;
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::string url = serverUrl(server);
  ASSERT_NE(url, "ws://127.0.0.1:0/") << server.errors();

  // 40 ms a pass; player 2's Escape at pass 150 ends the game some 6 s after the start, which
  // leaves a watcher started on a loaded machine time to come in before the end.
  Seat creator(scratch, "creator", {"--server", url, "--create", "--speed", "x\\n400000"},
               "3 left\n6 up\n19 right\n30 down\n45 up\n");
  const std::string code = testing_support::createdRoomCode(creator, kAnswerTime);
  ASSERT_FALSE(code.empty()) << creator.process().errors();
  Seat joiner(scratch, "joiner", {"--server", url, "--join", code}, "4 a\n20 w\n50 s\n150 esc\n");
  std::string log;
  ASSERT_FALSE(waitForLog(server, std::regex(": started"), kAnswerTime, log).empty()) << log;
  std::this_thread::sleep_for(600ms);

  Seat watcher(scratch, "watcher", {"--server", url, "--watch", code}, "");
  ASSERT_EQ(creator.process().wait(kGameTime), 0) << creator.process().errors();
  ASSERT_EQ(joiner.process().wait(kGameTime), 0) << joiner.process().errors();
  ASSERT_EQ(watcher.process().wait(kGameTime), 0) << watcher.process().errors();

  const std::smatch from =
      waitForLog(server, std::regex("watched by connection [0-9]+ from pass ([0-9]+)"), 1s, log);
  ASSERT_FALSE(from.empty()) << log;
  // It came in mid-game: it had passes to catch up with and passes to follow live.
  EXPECT_GT(std::stoi(from[1].str()), 1) << log;
  EXPECT_LT(std::stoi(from[1].str()), 150) << log;

  const std::string trace = creator.trace();
  ASSERT_NE(trace.find("\"end\""), std::string::npos) << trace;
  EXPECT_EQ(joiner.trace(), trace);
  EXPECT_EQ(watcher.trace(), trace);
  EXPECT_EQ(watcher.process().output(), creator.process().output());
  EXPECT_EQ(watcher.process().errors(), "");
  EXPECT_EQ(server.stop(), 0);
}

TEST(OnlineWatch, AWatcherWhoseLinkIsCutMidGameWatchesAgainAndWritesThePlayersTrace) {
  if (!DelayProxy::pythonFound()) {
    GTEST_SKIP() << "python3 is not installed: no proxy to cut the link";
  }
  TempFolder scratch;
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::string url = serverUrl(server);
  ASSERT_NE(url, "ws://127.0.0.1:0/") << server.errors();
  // The watcher alone goes through the proxy; after the cut nothing gets through for 400 ms,
  // so that its first attempts to come back fail as well.
  DelayProxy proxy(scratch, server.port(), {"--cut-on-signal", "--down-ms", "400"});
  const std::string proxied = proxy.url();
  ASSERT_FALSE(proxied.empty()) << proxy.errors();

  // 40 ms a pass; player 2's Escape at pass 90 ends the game some 4 s after the start.
  Seat creator(scratch, "creator", {"--server", url, "--create", "--speed", "400000"},
               "3 left\n6 up\n19 right\n30 down\n45 up\n60 left\n");
  const std::string code = testing_support::createdRoomCode(creator, kAnswerTime);
  ASSERT_FALSE(code.empty()) << creator.process().errors();
  Seat watcher(scratch, "watcher", {"--server", proxied, "--watch", code}, "");
  std::string log;
  ASSERT_FALSE(waitForLog(server, std::regex("watched by connection"), kAnswerTime, log).empty())
      << log;
  Seat joiner(scratch, "joiner", {"--server", url, "--join", code},
              "4 a\n20 w\n50 s\n75 d\n90 esc\n");
  ASSERT_FALSE(waitForLog(server, std::regex(": started"), kAnswerTime, log).empty()) << log;
  std::this_thread::sleep_for(1200ms);
  proxy.cut();

  ASSERT_EQ(creator.process().wait(kGameTime), 0) << creator.process().errors();
  ASSERT_EQ(joiner.process().wait(kGameTime), 0) << joiner.process().errors();
  ASSERT_EQ(watcher.process().wait(kGameTime), 0) << watcher.process().errors();
  EXPECT_NE(proxy.errors().find("cut"), std::string::npos) << proxy.errors();
  log = server.errors();
  // It watched twice: from before the start, and again mid-game, after the cut.
  const std::regex watched("watched by connection [0-9]+ from pass ([0-9]+)");
  std::vector<int> from;
  for (auto match = std::sregex_iterator(log.begin(), log.end(), watched);
       match != std::sregex_iterator(); ++match) {
    from.push_back(std::stoi((*match)[1].str()));
  }
  ASSERT_EQ(from.size(), 2U) << log;
  EXPECT_EQ(from[0], 1) << log;
  EXPECT_GT(from[1], 1) << log;
  EXPECT_LT(from[1], 90) << log;

  const std::string trace = creator.trace();
  ASSERT_NE(trace.find("\"end\""), std::string::npos) << trace;
  EXPECT_EQ(joiner.trace(), trace);
  EXPECT_EQ(watcher.trace(), trace);
  EXPECT_EQ(server.stop(), 0);
}

TEST(OnlineWatch, AWatcherOfARoomAPlayerLeftEndsWithStatusZeroAndSaysWhy) {
  TempFolder scratch;
  ServerProcess server({"--listen", "127.0.0.1:0"});
  const std::string url = serverUrl(server);
  ASSERT_NE(url, "ws://127.0.0.1:0/") << server.errors();
  Seat creator(scratch, "creator", {"--server", url, "--create", "--speed", "400000"}, "");
  const std::string code = testing_support::createdRoomCode(creator, kAnswerTime);
  ASSERT_FALSE(code.empty()) << creator.process().errors();
  Seat watcher(scratch, "watcher", {"--server", url, "--watch", code}, "");
  std::string log;
  ASSERT_FALSE(waitForLog(server, std::regex("watched by connection"), kAnswerTime, log).empty())
      << log;
  Seat joiner(scratch, "joiner", {"--server", url, "--join", code}, "");
  ASSERT_FALSE(waitForLog(server, std::regex(": started"), kAnswerTime, log).empty()) << log;
  std::this_thread::sleep_for(300ms);
  joiner.process().signal(SIGTERM);
  EXPECT_EQ(joiner.process().wait(kAnswerTime), 128 + SIGTERM);
  EXPECT_EQ(creator.process().wait(kAnswerTime), 0) << creator.process().errors();
  EXPECT_EQ(watcher.process().wait(kAnswerTime), 0) << watcher.process().errors();
  EXPECT_NE(watcher.process().errors().find("player 2 left"), std::string::npos)
      << watcher.process().errors();
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace duomaze
