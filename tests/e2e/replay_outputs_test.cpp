/*
 * Runs the duomaze-replay and duomaze-check programs through the shell and checks how they handle
 * outputs that cannot be written: the message that names the option and the system's reason, the
 * exit status, and what is left on disk. replayWith writes the key script into a scratch folder
 * and builds one subshell that sends standard error to a file and echoes the program's exit status
 * into another file. Each test then reads both files back. Because the status is read from that
 * file, it is still the program's own status when `tail` pipes its output elsewhere.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/Replay.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::readWholeFile;
using testing_support::shellQuoted;
using testing_support::SmallDisk;
using testing_support::TempFolder;

// What replayWith reads back after the shell has finished: the status text echoed by the subshell,
// parsed as an int, and the whole standard error.
struct Finished {
  int status = -1;
  std::string errors;
};

// duomaze-replay on the shipped levels with an Escape at pass 3, its standard error caught;
// `tail` ends the shell command (redirections, a pipe).
Finished replayWith(const TempFolder& scratch, const std::string& options,
                    const std::string& tail = "", const std::string& keyScript = "3 esc\n") {
  const std::filesystem::path keys = scratch.write("keys.txt", keyScript);
  const std::filesystem::path errors = scratch.path() / "stderr.txt";
  // The parentheses put the program and the `echo $?` in one subshell, so `tail` applies to the
  // subshell's standard output as a whole. For example, " | head -c 1" receives the trace, while
  // the status file still gets the replay's own code. Without a tail, the output is thrown away in
  // /dev/null.
  const std::string command =
      "(" + shellQuoted(DUOMAZE_REPLAY_PATH) + " --dir " + shellQuoted(DUOMAZE_SHIPPED_DATA_DIR) +
      " --keys " + shellQuoted(keys) + " " + options + " 2>" + shellQuoted(errors) + "; echo $? >" +
      shellQuoted(scratch.path() / "status") + ")" + (tail.empty() ? " >/dev/null" : tail);
  // The return value of std::system is ignored. With a pipe it would be the status of the last
  // command, such as head, not the status of the replay.
  std::system(command.c_str());
  Finished finished;
  // The status file holds text such as "4\n", which atoi turns into 4.
  finished.status = std::atoi(readWholeFile(scratch.path() / "status").c_str());
  finished.errors = readWholeFile(errors);
  return finished;
}

// Each case gets a fresh scratch folder, so the key, status and stderr files of one run cannot
// leak into the next.
TEST(ReplayOutputs, AnOutputThatCannotBeWrittenIsNamedWithTheReasonAndTheStatusIsNotZero) {
  const struct {
    const char* options;
    const char* tail;
    const char* message;
    int status;  // 2 where it is known before the game starts
  } cases[] = {
      {"--trace /dev/full", "", "--trace /dev/full: No space left on device", 4},
      {"--shot 1=/dev/full", "", "--shot 1=/dev/full: No space left on device", 4},
      {"--shot 0=/dev/full", "", "--shot 0=/dev/full: No space left on device", 4},
      {"--final-shot /dev/full", "", "--final-shot /dev/full: No space left on device", 4},
      {"--final-shot /nonexistent/end.png", "",
       "--final-shot /nonexistent/end.png: No such file or directory", 4},
      // Megabytes of trace: the reader has gone long before the end.
      {"--trace - --max-passes 20000", " | head -c 1 >/dev/null", "--trace -: Broken pipe", 4},
      {"--trace -", " >&-", "--trace -: standard output is not open", 2},
      {"--trace /nonexistent/trace.jsonl", "",
       "--trace /nonexistent/trace.jsonl: No such file or directory", 2},
  };
  for (const auto& unwritable : cases) {
    TempFolder scratch;
    // For the pipe case the key script is empty, so no Escape ends the game early. The game runs
    // until the --max-passes limit, which keeps writing long after head has read its one byte.
    const bool toPipe = std::string(unwritable.tail).starts_with(" |");
    const Finished finished =
        replayWith(scratch, unwritable.options, unwritable.tail, toPipe ? "" : "3 esc\n");
    EXPECT_EQ(finished.status, unwritable.status)
        << unwritable.options << unwritable.tail << ": " << finished.errors;
    // The message must appear as a whole line: the program's name as prefix, then the option, then
    // the reason, then a newline.
    EXPECT_NE(finished.errors.find(std::string("duomaze-replay: ") + unwritable.message + "\n"),
              std::string::npos)
        << unwritable.options << unwritable.tail << ": " << finished.errors;
  }
}

// The old trace file is created before the disk is filled, so its contents must survive the failed
// run that names it as the new trace.
TEST(ReplayOutputs, ShotsAndTracesOnAFullDiskLeaveNoFileBehind) {
  SmallDisk disk(64);
  if (!disk.mounted()) {
    GTEST_SKIP() << disk.why();
  }
  const std::filesystem::path old = disk.path() / "old.jsonl";
  { std::ofstream(old) << "kept\n"; }
  // Only a little room is left, so opening the outputs works but writing the screenshots and the
  // trace runs out of space.
  disk.fillLeaving(2048);
  TempFolder scratch;
  const std::string shot = (disk.path() / "s0.png").string();
  const std::string end = (disk.path() / "end.png").string();
  const Finished finished =
      replayWith(scratch, "--shot 0=" + shellQuoted(shot) + " --final-shot " + shellQuoted(end) +
                              " --trace " + shellQuoted(old.string()));
  EXPECT_EQ(finished.status, 4) << finished.errors;
  // All three outputs must be named in standard error, not just the first one that failed.
  for (const std::string& named :
       {"--shot 0=" + shot, "--final-shot " + end, "--trace " + old.string()}) {
    EXPECT_NE(finished.errors.find(named + ": No space left on device"), std::string::npos)
        << finished.errors;
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(disk.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  // Only the filler and the old trace may remain. A temporary or partly written shot, final shot
  // or trace would show up here as an extra name.
  EXPECT_EQ(left, (std::vector<std::string>{"filler", "old.jsonl"}));
  EXPECT_EQ(readWholeFile(old), "kept\n");
}

// Clashing outputs are refused with status 2 and the named file keeps "kept". In the last case the
// path is spelt through "." and must still be seen as the same file.
TEST(ReplayOutputs, TwoOutputsNamingOneFileAreRefusedBeforeAnythingIsWritten) {
  TempFolder scratch;
  const std::filesystem::path old = scratch.write("out", "kept");
  const std::string name = shellQuoted(old.string());
  const struct {
    std::string options;
    std::string message;
  } cases[] = {
      {"--trace " + name + " --shot 1=" + name, "--trace and --shot 1 name one file"},
      {"--shot 1=" + name + " --shot 2=" + name, "--shot 1 and --shot 2 name one file"},
      {"--trace " + name + " --final-shot " + shellQuoted(scratch.path() / "." / "out"),
       "--trace and --final-shot name one file"},
  };
  for (const auto& clash : cases) {
    const Finished finished = replayWith(scratch, clash.options);
    EXPECT_EQ(finished.status, 2) << clash.options;
    EXPECT_NE(finished.errors.find(clash.message), std::string::npos) << finished.errors;
    // Checked after every case, so no clash may truncate or replace the file before the refusal.
    EXPECT_EQ(readWholeFile(old), "kept");
  }
}

// The file starts "old\n". After the run it must begin with the level record and end with the lost
// end record at pass 3, so nothing of the old contents is left at either end.
TEST(ReplayOutputs, AFinishedTraceReplacesTheOldFileWhole) {
  TempFolder scratch;
  const std::filesystem::path trace = scratch.write("trace.jsonl", "old\n");
  const Finished finished = replayWith(scratch, "--trace " + shellQuoted(trace.string()));
  EXPECT_EQ(finished.status, 0) << finished.errors;
  const std::string written = readWholeFile(trace);
  EXPECT_TRUE(written.starts_with("{\"event\":\"level\"")) << written;
  EXPECT_TRUE(written.ends_with("{\"event\":\"end\",\"pass\":3,\"outcome\":\"lost\"}\n"))
      << written;
}

// Here std::system runs the checker directly with no subshell. Its raw wait status is therefore
// decoded with WIFEXITED and WEXITSTATUS. Standard output goes to /dev/full, so the report cannot
// be written; status 4 and exactly that one stderr line are expected instead of a success.
TEST(CheckOutput, AReportThatCannotBeWrittenIsNotTakenForACleanLevel) {
  TempFolder scratch;
  const std::string command = shellQuoted(DUOMAZE_CHECK_PATH) + " " +
                              shellQuoted(std::string(DUOMAZE_SHIPPED_DATA_DIR) + "/lvl01.dat") +
                              " >/dev/full 2>" + shellQuoted(scratch.path() / "stderr.txt");
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 4);
  EXPECT_EQ(readWholeFile(scratch.path() / "stderr.txt"),
            "duomaze-check: standard output could not be written\n");
}

}  // namespace
}  // namespace duomaze
