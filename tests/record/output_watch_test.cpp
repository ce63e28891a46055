/*
 * Plays a short game on the shipped first level with a trace and a key recording, both written
 * through OutputFile objects under one OutputWatch. It checks how a failing output is handled:
 * reported once with its option text, the other file still complete, and finish returning false.
 * It also checks that a run stopped before any game starts leaves existing files untouched, and
 * that a pipe reader going away ends the game as a closed window does.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <sstream>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "record/KeyRecorder.h"
#include "record/KeyScript.h"
#include "record/OutputWatch.h"
#include "record/TraceWriter.h"
#include "support/Replay.h"

namespace duomaze {
namespace {

using testing_support::readWholeFile;
using testing_support::TempFolder;

// Plays the shipped first level: a few steps right, then Escape at pass 30.
class Walker final : public GameObserver {
 public:
  explicit Walker(HeadlessHost& host) : host_(host) {}
  void passStarting(int pass) override {
    host_.pressKey(pass == 30 ? "\x1b" : std::string("\0M", 2));
  }

 private:
  HeadlessHost& host_;
};

struct WatchedRun {
  int status = 0;
  std::vector<std::string> reports;
  bool written = false;
};

// One game with a trace and a recording written through OutputFiles and watched.
WatchedRun playWith(OutputFile& trace, OutputFile& recording, const std::string& speed = "0") {
  HeadlessHost host;
  host.typeLine(speed);
  Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
  Walker walker(host);
  TraceWriter traceWriter(trace.stream());
  KeyRecorder recorder(recording.stream(), [speed] { return std::vector<std::string>{speed}; });
  WatchedRun run;
  // The watch receives both files and a callback that collects its reports. It also sits in the
  // observer group so it hears the run's events.
  OutputWatch watch({&trace, &recording},
                    [&run](const std::string& report) { run.reports.push_back(report); });
  ObserverGroup observers({&walker, &traceWriter, &recorder, &watch});
  run.status = runProgram(services, observers);
  // finish runs after the game and reports whether every watched file was written.
  run.written = watch.finish();
  return run;
}

TEST(OutputWatch, AFileThatFailsIsReportedOnceAsItHappensWhileTheOthersAreKept) {
  TempFolder folder;
  // Opening /dev/full succeeds, but every write to it fails with "No space left on device", which
  // is the report expected below.
  OutputFile trace("/dev/full", "--trace /dev/full");
  OutputFile recording(folder.path() / "game.keys", "--record game.keys");
  const WatchedRun run = playWith(trace, recording);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.written);
  EXPECT_EQ(run.reports, std::vector<std::string>{"--trace /dev/full: No space left on device"});
  const KeyScript script = parseKeyScript(readWholeFile(folder.path() / "game.keys"));
  ASSERT_TRUE(script.end) << "the game played on to its own end";
  EXPECT_EQ(script.end->how, "lost");
  // Walker's Escape at pass 30 is recorded as a lost game after 30 passes, so the failing trace
  // did not cut the game short.
  EXPECT_EQ(script.end->passes, 30);
}

TEST(OutputWatch, AGameThatNeverStartedLeavesTheNamedFilesAsTheyWere) {
  TempFolder empty;  // no lvl01.dat: the game ends with a run-time error after the prompt
  const std::filesystem::path trace = empty.write("old.jsonl", "old trace\n");
  const std::filesystem::path keys = empty.write("old.keys", "old keys\n");
  {
    HeadlessHost host;  // no line typed: the prompt reads the end of the input
    OutputFile traceFile(trace, "--trace old.jsonl");
    OutputFile keysFile(keys, "--record old.keys");
    OutputWatch watch({&traceFile, &keysFile}, [](const std::string& /*report*/) {});
    // Closed at the prompt: no observer hears of a level or an error.
    watch.runStopped("window closed");
    EXPECT_FALSE(watch.gameStarted());
    EXPECT_TRUE(watch.finish());
  }
  EXPECT_EQ(readWholeFile(trace), "old trace\n");
  EXPECT_EQ(readWholeFile(keys), "old keys\n");
  // Only the two old files remain, so the watch created no new or temporary file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(empty.path()),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(OutputWatch, AReaderThatGoesAwayEndsTheGameAsAClosedWindowWithTheRecordingComplete) {
  // SIGPIPE is ignored so that writing to the closed pipe fails with "Broken pipe" instead of
  // ending the test process; the previous handler is restored afterwards.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // the reader quit before the first record
  TempFolder folder;
  WatchedRun run;
  {
    // The write end is opened through /proc/self/fd, which gives OutputFile a path to a pipe whose
    // reader is already gone.
    OutputFile trace("/proc/self/fd/" + std::to_string(ends[1]), "--trace -");
    OutputFile recording(folder.path() / "game.keys", "--record game.keys");
    run = playWith(trace, recording);
  }
  ::close(ends[1]);
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.written);
  EXPECT_EQ(run.reports, std::vector<std::string>{"--trace -: Broken pipe"});
  const KeyScript script = parseKeyScript(readWholeFile(folder.path() / "game.keys"));
  ASSERT_TRUE(script.end);
  // The end line shows 0 passes and 1 level: the run ended before its first pass, yet the
  // recording still closes with its end line.
  EXPECT_EQ(*script.end, (RecordedEnd{0, 1, "output pipe closed by its reader"}));
}

}  // namespace
}  // namespace duomaze
