/*
 * Drives the key log writer against a temporary folder, a small mounted disk and /dev/full. Text
 * given to write is held until flush puts it in the file, and finish closes the file for good.
 * Each failure reaches the problem callback as one line. A log is opened by room code in a folder,
 * or over an already open descriptor under a given name, and each test checks what the file holds
 * and which lines the callback collected.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyLogFiles.h"
#include "support/Replay.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::readWholeFile;
using testing_support::SmallDisk;
using testing_support::TempFolder;

// Collects every line handed to the problem callback; the lambda keeps a pointer to this object,
// so it must outlive any log opened with its sink.
struct Problems {
  std::vector<std::string> lines;
  KeyLogProblem sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

TEST(KeyLogFile, WritesAtEachFlushAndCompletesAtFinish) {
  const TempFolder folder;
  Problems problems;
  auto log = openKeyLogFile(folder.path(), "ABCD2345", problems.sink());
  ASSERT_TRUE(log);
  const auto file = folder.path() / "ABCD2345.keys";
  log->write("#@ speed 10\n");
  log->write("1 up\n");
  EXPECT_EQ(readWholeFile(file), "") << "nothing before the pass closes";
  log->flush();
  EXPECT_EQ(readWholeFile(file), "#@ speed 10\n1 up\n");
  // Lines written after a flush wait for the next flush or for finish, which writes them out too.
  log->write("3 esc\n");
  log->write("#@ end 3 1 lost\n");
  log->finish();
  EXPECT_EQ(readWholeFile(file), "#@ speed 10\n1 up\n3 esc\n#@ end 3 1 lost\n");
  log->write("9 a\n");
  log->flush();
  EXPECT_EQ(readWholeFile(file), "#@ speed 10\n1 up\n3 esc\n#@ end 3 1 lost\n")
      << "nothing after the finish";
  EXPECT_TRUE(problems.lines.empty());
}

TEST(KeyLogFile, NeverReplacesAFile) {
  const TempFolder folder;
  folder.write("ABCD2345.keys", "an older game\n");
  Problems problems;
  // An existing file with the same code makes the open fail rather than overwrite it, and the one
  // reason given names that file.
  EXPECT_FALSE(openKeyLogFile(folder.path(), "ABCD2345", problems.sink()));
  EXPECT_EQ(readWholeFile(folder.path() / "ABCD2345.keys"), "an older game\n");
  ASSERT_EQ(problems.lines.size(), 1U);
  EXPECT_NE(problems.lines[0].find("ABCD2345.keys"), std::string::npos) << problems.lines[0];
  EXPECT_NE(problems.lines[0].find("exists"), std::string::npos) << problems.lines[0];
}

TEST(KeyLogFile, RefusesCodesThatWouldLeaveTheFolder) {
  const TempFolder folder;
  std::filesystem::create_directories(folder.path() / "inner");
  // An empty code, a parent step, a path separator and the dot names are each refused with one
  // problem line; the check after the loop confirms the parent step created nothing one level up.
  for (const char* code : {"", "../ABCD2345", "x/y", ".", ".."}) {
    Problems problems;
    EXPECT_FALSE(openKeyLogFile(folder.path() / "inner", code, problems.sink())) << code;
    EXPECT_EQ(problems.lines.size(), 1U) << code;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "ABCD2345.keys"));
}

TEST(KeyLogFile, AFolderThatCannotBeWrittenIsToldOnce) {
  const TempFolder folder;
  Problems problems;
  EXPECT_FALSE(openKeyLogFile(folder.path() / "missing", "ABCD2345", problems.sink()));
  ASSERT_EQ(problems.lines.size(), 1U);
  EXPECT_NE(problems.lines[0].find("No such file or directory"), std::string::npos);
}

TEST(KeyLogFile, AFullDiskIsToldOnceAndTheGameGoesOn) {
  const SmallDisk disk(64);
  if (!disk.mounted()) {
    GTEST_SKIP() << disk.why();
  }
  Problems problems;
  auto log = openKeyLogFile(disk.path(), "FULL2345", problems.sink());
  ASSERT_TRUE(log);
  // With no free space left, every one of the 64 flushes of 4096 bytes can fail, yet only the
  // first failure is reported.
  disk.fillLeaving(0);
  const std::string pass(4096, 'k');
  for (int close = 0; close < 64; ++close) {
    log->write(pass);
    log->flush();
  }
  log->finish();
  ASSERT_EQ(problems.lines.size(), 1U);
  EXPECT_NE(problems.lines[0].find("FULL2345.keys"), std::string::npos) << problems.lines[0];
  EXPECT_NE(problems.lines[0].find("No space left on device"), std::string::npos)
      << problems.lines[0];
}

// /dev/full fails every write with ENOSPC: a full disk without mounting one. Two rooms on it
// are each told once, however many passes they close.
TEST(KeyLogFile, AFullDiskIsToldOncePerRoom) {
  Problems problems;
  std::vector<std::unique_ptr<KeyLogFile>> logs;
  for (const char* code : {"FULL2345", "FULL6789"}) {
    // Each room gets a descriptor of its own, so each log fails on its own first flush; the
    // FULL2345 log flushes first in every round, so its line comes first.
    const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0) << "no /dev/full here";
    logs.push_back(keyLogOnDescriptor(descriptor, std::string(code) + ".keys", problems.sink()));
  }
  for (int close = 0; close < 20; ++close) {
    for (const auto& log : logs) {
      log->write(std::to_string(close + 1) + " up\n");
      log->flush();
    }
  }
  for (const auto& log : logs) {
    log->finish();
  }
  ASSERT_EQ(problems.lines.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(problems.lines[i].find(i == 0 ? "FULL2345.keys" : "FULL6789.keys"), std::string::npos)
        << problems.lines[i];
    EXPECT_NE(problems.lines[i].find("No space left on device"), std::string::npos)
        << problems.lines[i];
    EXPECT_NE(problems.lines[i].find("the game goes on"), std::string::npos) << problems.lines[i];
  }
}

}  // namespace
}  // namespace duomaze
