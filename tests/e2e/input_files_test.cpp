// What the tools do with files named on their command line that are not plain files of a
// sensible size: one clear line and an exit status, promptly, never a hang or a memory blow-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "record/KeyScript.h"
#include "support/HostileEntries.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

namespace fs = std::filesystem;
using testing_support::runBounded;
using testing_support::shellQuoted;
using testing_support::TempFolder;

struct NamedFile {
  const char* what;
  std::function<fs::path(const TempFolder& folder)> make;
  std::string reason;  // how the one line says what the file is
};

fs::path folderEntry(const TempFolder& folder) {
  fs::create_directory(folder.path() / "entry");
  return folder.path() / "entry";
}

fs::path pipeEntry(const TempFolder& folder) {
  return testing_support::makeFifo(folder.path() / "entry");
}

fs::path zeroEntry(const TempFolder& folder) {
  fs::create_symlink("/dev/zero", folder.path() / "entry");
  return folder.path() / "entry";
}

// A sparse file one byte over the cap: refused by its size alone.
fs::path sparseEntry(const TempFolder& folder, std::size_t size) {
  fs::path file = folder.write("entry", "1 esc\n");
  fs::resize_file(file, size);
  return file;
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ReplayKeysFileTest : public testing::TestWithParam<NamedFile> {};

TEST_P(ReplayKeysFileTest, AKeyScriptThatIsNoFileOrTooLargeIsAnUnusableArgument) {
  const TempFolder folder;
  const fs::path keys = GetParam().make(folder);
  const testing_support::ToolRun run = runBounded(
      shellQuoted(DUOMAZE_REPLAY_PATH) + " --dir " +
          shellQuoted(testing_support::testData("escape")) + " --keys " + shellQuoted(keys),
      folder.path() / "out.txt");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_EQ(run.output, "duomaze-replay: --keys: cannot read " + keys.string() + ": " +
                            GetParam().reason + "\n");
  EXPECT_EQ(lineCount(run.output), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReplayKeysFileTest,
    testing::Values(NamedFile{"folder", folderEntry, "it is a folder"},
                    NamedFile{"namedPipe", pipeEntry, "it is a named pipe"},
                    NamedFile{"devZero", zeroEntry, "it is a character device"},
                    NamedFile{
                        "oneByteOverTheCap",
                        [](const TempFolder& f) { return sparseEntry(f, kKeyScriptMaxBytes + 1); },
                        "it is larger than 16 MiB"},
                    NamedFile{"missing", [](const TempFolder& f) { return f.path() / "none"; },
                              "No such file or directory"}),
    [](const testing::TestParamInfo<NamedFile>& param) { return std::string(param.param.what); });

TEST(ReplayKeysFile, AScriptOfExactlyTheCapPlaysAndAByteOrderMarkIsSkipped) {
  const TempFolder scratch;
  // The byte-order mark would otherwise make the first line's pass number unreadable.
  const std::string bom = "\xEF\xBB\xBF";
  const auto marked = testing_support::runReplay(
      scratch, {"--dir", testing_support::testData("escape")}, bom + "2 esc\n");
  EXPECT_EQ(marked.status, 0) << marked.errors;
  EXPECT_EQ(marked.trace.back()["outcome"], "lost");
  EXPECT_EQ(marked.trace.back()["pass"], 2);

  std::string full = bom + "2 esc\n";
  full += std::string(kKeyScriptMaxBytes - full.size() - 1, '#') + "\n";
  ASSERT_EQ(full.size(), kKeyScriptMaxBytes);
  const auto atCap =
      testing_support::runReplay(scratch, {"--dir", testing_support::testData("escape")}, full);
  EXPECT_EQ(atCap.status, 0) << atCap.errors;
  EXPECT_EQ(atCap.trace, marked.trace);
}

class CheckCommandLineFileTest : public testing::TestWithParam<NamedFile> {};

// The game opens only regular files, and a level reached through a chain is refused the same
// way: named on the command line, the file gets the same error.
TEST_P(CheckCommandLineFileTest, ALevelThatIsNoFileIsAnErrorOfThatFile) {
  const TempFolder folder;
  const fs::path level = GetParam().make(folder);
  const testing_support::ToolRun run = runBounded(
      shellQuoted(DUOMAZE_CHECK_PATH) + " " + shellQuoted(level), folder.path() / "out.txt");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.output, level.string() + ": error: cannot read the file: " + GetParam().reason +
                            "\n1 error and 0 warnings in 1 level file\n");
}

const std::string kAccessError =
    "; the game stops with run-time error 75 (Pfad-/Datei-Zugriffsfehler) when it loads this "
    "level";

INSTANTIATE_TEST_SUITE_P(
    Entries, CheckCommandLineFileTest,
    testing::Values(NamedFile{"folder", folderEntry, "it is a folder" + kAccessError},
                    NamedFile{"namedPipe", pipeEntry, "it is a named pipe" + kAccessError},
                    NamedFile{"devZero", zeroEntry, "it is a character device" + kAccessError},
                    NamedFile{"sixteenMebibytesAndOne",
                              [](const TempFolder& f) {
                                return sparseEntry(f, std::size_t{16} * 1024 * 1024 + 1);
                              },
                              "it is larger than 16 MiB"},
                    NamedFile{"missing", [](const TempFolder& f) { return f.path() / "none"; },
                              "No such file or directory"}),
    [](const testing::TestParamInfo<NamedFile>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace duomaze
