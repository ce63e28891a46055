/*
 * Plays games on the headless host with scripted presses and checks what KeyRecorder writes: the
 * header, the typed speed lines, the start level and the end line. Each recording is fed to the
 * replay tool, which must produce the same trace as the live run. Player, Stopper, recorder and
 * TraceWriter listen through one ObserverGroup, so all of them see the same passes and level
 * starts. Stopper throws CloseRequested from an observer hook to end a run the way a closed window
 * does. The last tests parse end lines directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "record/KeyRecorder.h"
#include "record/KeyScript.h"
#include "record/TraceWriter.h"
#include "support/Player.h"
#include "support/Replay.h"

namespace duomaze {
namespace {

using testing_support::Player;
using testing_support::runReplay;
using testing_support::TempFolder;
using testing_support::traceRecords;

TEST(KeyRecorder, ARecordedGameReplaysToTheSameTrace) {
  HeadlessHost host;
  host.typeLine("12abc");
  host.typeLine("3");
  Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
  // Presses are keyed by pass number, and a multimap lets several presses share one pass, as at
  // pass 2.
  std::multimap<int, std::string> presses = {{2, "8"}, {2, "8"}, {2, "w"}, {7, "a"}};
  for (int i = 0; i < 20; ++i) {
    // Whichever of the twenty presses are dropped in the live game must be dropped again on
    // replay, or the two traces will differ.
    presses.emplace(10, i % 2 == 0 ? std::string("\0M", 2) : "d");  // 20 presses: 5 dropped
  }
  presses.emplace(40, "\x1b");
  Player player(host, presses);
  std::ostringstream recording;
  std::ostringstream liveTrace;
  // The lambda returns the lines typed at the speed prompt. It must match the typeLine calls,
  // because the recording's speed line is built from it, as the next checks show.
  KeyRecorder recorder(recording, [] { return std::vector<std::string>{"12abc", "3"}; });
  TraceWriter trace(liveTrace);
  ObserverGroup observers({&player, &recorder, &trace});
  ASSERT_EQ(runProgram(services, observers), 0);
  EXPECT_TRUE(recording.str().starts_with("#@ duomaze-keys 1\n")) << recording.str();
  // The two typed lines are joined with a literal backslash and n, so the speed stays on one
  // script line.
  EXPECT_NE(recording.str().find("#@ speed 12abc\\n3\n"), std::string::npos) << recording.str();

  TempFolder scratch;
  const auto replayed = runReplay(scratch, {"--dir", DUOMAZE_SHIPPED_DATA_DIR}, recording.str());
  ASSERT_EQ(replayed.status, 0) << replayed.errors;
  const std::vector<nlohmann::json> live = traceRecords(liveTrace.str());
  EXPECT_EQ(replayed.trace, live);
  ASSERT_GT(live.size(), 20U);
  // The trace records a delay of 3, so the second typed line is the one that took effect.
  EXPECT_EQ(live[1]["delay"], 3);
  EXPECT_EQ(live.back()["event"], "end");
}

// With an empty data folder no level can load. runProgram still returns 0, and the speed line is
// already in the recording.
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

TEST(KeyRecorder, AGameStartedAtAnotherLevelRecordsItAndReplaysFromThere) {
  struct Case {
    const char* startLevel;
    std::multimap<int, std::string> presses;
    const char* lastEvent;
  };
  const std::vector<Case> cases = {
      {"lvl03.dat", {{1, "d"}, {3, "\0H"}, {6, "\x1b"}}, "end"},
      {"lvl99.dat", {}, "error"},  // missing: the error comes before any level is drawn
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    host.typeLine("0");
    Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
    Player player(host, c.presses);
    std::ostringstream recording;
    std::ostringstream liveTrace;
    // The third argument writes a level line. It must name the same file that runProgram is
    // started at, so the replay begins where the live game did.
    KeyRecorder recorder(
        recording, [] { return std::vector<std::string>{"0"}; }, c.startLevel);
    TraceWriter trace(liveTrace);
    ObserverGroup observers({&player, &recorder, &trace});
    ASSERT_EQ(runProgram(services, observers, c.startLevel), 0) << c.startLevel;
    EXPECT_EQ(parseKeyScript(recording.str()).level, std::optional<std::string>(c.startLevel))
        << recording.str();

    TempFolder scratch;
    const auto replayed = runReplay(scratch, {"--dir", DUOMAZE_SHIPPED_DATA_DIR}, recording.str());
    ASSERT_EQ(replayed.status, 0) << replayed.errors;
    const std::vector<nlohmann::json> live = traceRecords(liveTrace.str());
    EXPECT_EQ(replayed.trace, live) << c.startLevel;
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back()["event"], c.lastEvent) << c.startLevel;
  }
}

TEST(KeyRecorder, AGameStartedAtTheFirstLevelHasNoLevelLine) {
  HeadlessHost host;
  host.typeLine("0");
  Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
  host.pressKey("\x1b");
  std::ostringstream recording;
  KeyRecorder recorder(recording, [] { return std::vector<std::string>{"0"}; });
  ASSERT_EQ(runProgram(services, recorder), 0);
  // Without a start level argument, no level line is written at all.
  EXPECT_EQ(recording.str().find("#@ level"), std::string::npos) << recording.str();
  EXPECT_FALSE(parseKeyScript(recording.str()).level);
}

TEST(KeyRecorder, AnyTypedSpeedTextReplaysByteForByte) {
  const std::vector<std::vector<std::string>> typed = {
      {R"(5\n7)", "300000"},  // a backslash and an n typed as they are: not a line break
      {R"(\)", R"(\\x41\)"},
      {"a\tb", "\x7f\x01", "\x82\xe1"},  // control characters and code page 437 letters
      {"", "0"},
      {"1000000"},
  };
  for (const std::vector<std::string>& lines : typed) {
    // Each case is round-tripped through joinSpeedLines and splitSpeedLines on its own, and again
    // inside a parsed script whose CRLF ending must be stripped without touching the speed text.
    const std::string joined = joinSpeedLines(lines);
    EXPECT_EQ(joined.find('\n'), std::string::npos) << "one line of the script: " << joined;
    EXPECT_EQ(splitSpeedLines(joined), lines) << joined;
    // Through a whole recorded script too, where the line ends and blanks of the file meet it.
    const KeyScript script =
        parseKeyScript("#@ duomaze-keys 1\n" + std::string(kSpeedLinePrefix) + joined + "\r\n");
    ASSERT_TRUE(script.speed) << joined;
    EXPECT_EQ(splitSpeedLines(*script.speed), lines) << joined;
  }
  // What a player types on the command line keeps its meaning.
  EXPECT_EQ(splitSpeedLines("5\\n7\n9"), (std::vector<std::string>{"5", "7", "9"}));
  // Only the backslash-n pair splits a line; other escapes, such as backslash-q or a short hex
  // escape, stay in the text as typed.
  EXPECT_EQ(splitSpeedLines("5\\q\\x4"), (std::vector<std::string>{"5\\q\\x4"}));
}

// Stops a run from outside, as the window's close button or a signal does: at the start of a
// pass or right after a level was drawn.
class Stopper final : public GameObserver {
 public:
  Stopper(int beforePass, int atLevel) : beforePass_(beforePass), atLevel_(atLevel) {}
  // The count is incremented before it is compared, so an atLevel_ of 0 never triggers a stop.
  void levelStarted(const GameState& /*state*/, std::string_view /*levelFile*/) override {
    if (++levels_ == atLevel_) {
      throw CloseRequested{};
    }
  }
  void passStarting(int pass) override {
    if (pass == beforePass_) {
      throw CloseRequested{};
    }
  }

 private:
  int beforePass_;
  int atLevel_;
  int levels_ = 0;
};

TEST(KeyRecorder, ARunStoppedFromOutsideReplaysToTheSameTraceAndStopsThereSayingWhy) {
  const std::string folder = std::string(DUOMAZE_GOLDEN_DIR) + "/won-chain";
  const KeyScript played = parseKeyScript(testing_support::readWholeFile(folder + "/keys.txt"));
  std::multimap<int, std::string> presses;
  for (const ScriptedKey& press : played.presses) {
    presses.emplace(press.pass, press.keyString);
  }
  const struct {
    int beforePass;
    int atLevel;
    int passesPlayed;
    int levelsStarted;
  } stops[] = {{3, 0, 2, 2}, {1, 0, 0, 1}, {0, 2, 2, 1}, {0, 1, 0, 0}};
  for (const auto& stop : stops) {
    HeadlessHost host;
    host.typeLine("0");
    Services services(host, folder);
    Player player(host, presses);
    Stopper stopper(stop.beforePass, stop.atLevel);
    std::ostringstream recording;
    std::ostringstream liveTrace;
    KeyRecorder recorder(recording, [] { return std::vector<std::string>{"0"}; });
    TraceWriter trace(liveTrace);
    ObserverGroup observers({&player, &stopper, &recorder, &trace});
    ASSERT_EQ(runProgram(services, observers), 0);

    const KeyScript script = parseKeyScript(recording.str());
    if (stop.levelsStarted == 0) {
      EXPECT_FALSE(script.end) << "nothing was played, so nothing ended: " << recording.str();
      continue;
    }
    ASSERT_TRUE(script.end) << recording.str();
    EXPECT_EQ(script.end->how, "window closed");
    EXPECT_FALSE(script.end->endedByItself());
    EXPECT_EQ(script.end->levels, stop.levelsStarted);
    EXPECT_EQ(script.end->passes, stop.passesPlayed);

    TempFolder scratch;
    const auto replayed = runReplay(scratch, {"--dir", folder}, recording.str());
    EXPECT_EQ(replayed.status, 0) << replayed.errors;
    // The replay must say on its error stream where the recording stops and why, using the pass
    // count taken from the end line.
    EXPECT_NE(replayed.errors.find("duomaze-replay: the recording stops after pass " +
                                   std::to_string(script.end->passes) + ": window closed\n"),
              std::string::npos)
        << replayed.errors;
    const std::vector<nlohmann::json> live = traceRecords(liveTrace.str());
    EXPECT_EQ(replayed.trace, live)
        << "stopped before pass " << stop.beforePass << ", level " << stop.atLevel;
  }
}

TEST(KeyRecorder, TheEndLineSaysHowTheGameEndedOnceAndFirstComesFirst) {
  HeadlessHost host;
  host.typeLine("0");
  Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
  Player player(host, {{3, "\x1b"}});
  std::ostringstream recording;
  KeyRecorder recorder(recording, [] { return std::vector<std::string>{"0"}; });
  ObserverGroup observers({&player, &recorder});
  ASSERT_EQ(runProgram(services, observers), 0);
  // A signal arriving while the closing screen is kept changes nothing.
  observers.runStopped("signal SIGTERM");
  // RecordedEnd holds passes, levels and how: the press at pass 3 ends the game lost after 3
  // passes on 1 level.
  EXPECT_EQ(parseKeyScript(recording.str()).end, (RecordedEnd{3, 1, "lost"}));
  // Taking the text from the last #@ shows that the end line is the final line and is written only
  // once.
  EXPECT_EQ(recording.str().substr(recording.str().rfind("#@")), "#@ end 3 1 lost\n");
}

TEST(KeyScript, AnEndLineThatDoesNotReadIsRefusedWithItsLine) {
  for (const char* line : {"#@ end", "#@ end 3", "#@ end 3 1", "#@ end 3 1 ", "#@ end x 1 lost",
                           "#@ end 3 -1 lost", "#@ end 3 1x lost"}) {
    const KeyScript script = parseKeyScript(std::string("1 up\n") + line + "\n");
    EXPECT_EQ(script.error, "line 2: end line expected as \"#@ end PASSES LEVELS HOW\"") << line;
    EXPECT_TRUE(script.presses.empty());
  }
  const KeyScript stopped = parseKeyScript("#@ end 12 2 signal SIGHUP\n");
  ASSERT_TRUE(stopped.end);
  EXPECT_EQ(*stopped.end, (RecordedEnd{12, 2, "signal SIGHUP"}));
  EXPECT_FALSE(stopped.end->endedByItself());
  // The game's own endings (lost, won, an error) count as ending by itself, unlike the signal stop
  // above.
  for (const char* how : {"lost", "won", "error 62"}) {
    EXPECT_TRUE((RecordedEnd{1, 1, how}.endedByItself())) << how;
  }
}

}  // namespace
}  // namespace duomaze
