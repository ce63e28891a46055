/*
 * Unit tests for OutputFile and findSharedOutput. An OutputFile for a regular target is written as
 * a new file beside it. commit() puts that file in the target's place with the target's
 * permissions, following a symlink. discard() or destruction without commit removes it and leaves
 * the target untouched. Devices and pipes are written directly, and direct() reports true for
 * them. Failures set failed(), errorNumber() and an error() text of the label plus the system's
 * reason, and make commit() return false. findSharedOutput takes labelled paths and returns a
 * message when two of them name one file, however spelt.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "fileio/OutputFile.h"
#include "fileio/OutputNames.h"
#include "support/Replay.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::readWholeFile;
using testing_support::SmallDisk;
using testing_support::TempFolder;

// Sorted so that comparisons against an expected list do not depend on directory order.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The target gets mode 0640 first, so the check after commit can tell whether the replacement kept
// it.
TEST(OutputFile, AnExistingFileKeepsItsContentsUntilTheNewOneIsComplete) {
  TempFolder folder;
  const std::filesystem::path target = folder.write("game.keys", "old recording\n");
  ::chmod(target.c_str(), 0640);
  OutputFile file(target, "--record game.keys");
  ASSERT_FALSE(file.failed()) << file.error();
  file.stream() << "1 up" << std::endl;
  // std::endl has flushed "1 up", yet the target still holds the old recording: the line went to
  // the file beside it.
  EXPECT_EQ(readWholeFile(target), "old recording\n");
  EXPECT_EQ(namesIn(folder.path()).size(), 2U) << "the new file is written beside the old one";
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(readWholeFile(target), "1 up\n");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"game.keys"});
  struct stat status {};
  ::stat(target.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0640U) << "the file keeps its permissions";
}

// Covers both an explicit discard() of a file replacing an existing target and a new file that is
// never committed.
TEST(OutputFile, ADiscardedFileLeavesTheTargetAsItWasAndNothingBeside) {
  TempFolder folder;
  const std::filesystem::path old = folder.write("old.jsonl", "kept\n");
  {
    OutputFile replaced(old, "--trace old.jsonl");
    replaced.stream() << "lost" << std::endl;
    replaced.discard();
    OutputFile dropped(folder.path() / "new.jsonl", "--trace new.jsonl");
    dropped.stream() << "also lost" << std::endl;
    // The destructor discards what was never committed.
  }
  EXPECT_EQ(readWholeFile(old), "kept\n");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"old.jsonl"});
}

// After commit the link must still be a link, and the file it points to must hold the new
// contents.
TEST(OutputFile, ALinkToAFileStaysALinkAndTheFileGetsTheContents) {
  TempFolder folder;
  const std::filesystem::path real = folder.write("real.keys", "old\n");
  std::filesystem::create_symlink(real, folder.path() / "link.keys");
  OutputFile file(folder.path() / "link.keys", "--record link.keys");
  file.write("new\n");
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.keys"));
  EXPECT_EQ(readWholeFile(real), "new\n");
}

// Targets that cannot be opened: the name and the system's reason, nothing left behind.
TEST(OutputFile, ATargetThatCannotBeOpenedIsReportedWithItsNameAndTheReason) {
  // A folder as target and a target in a missing folder both fail when opened. commit() must also
  // fail, and only the created folder may remain.
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "a-folder");
  const struct {
    std::filesystem::path target;
    const char* reason;
  } cases[] = {
      {folder.path() / "a-folder", "Is a directory"},
      {folder.path() / "missing" / "trace.jsonl", "No such file or directory"},
  };
  for (const auto& unusable : cases) {
    OutputFile file(unusable.target, "--trace " + unusable.target.string());
    EXPECT_TRUE(file.failed()) << unusable.target;
    EXPECT_EQ(file.error(), "--trace " + unusable.target.string() + ": " + unusable.reason);
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"a-folder"});
}

// /dev/null and /dev/full are written directly, with no file beside them.
TEST(OutputFile, ADeviceIsWrittenDirectlyAndAFullOneFailsTheCommit) {
  OutputFile null("/dev/null", "--trace /dev/null");
  null.stream() << "gone" << std::endl;
  EXPECT_TRUE(null.direct());
  EXPECT_TRUE(null.commit()) << null.error();

  OutputFile full("/dev/full", "--record /dev/full");
  EXPECT_TRUE(full.direct());
  full.stream() << "#@ speed 0" << std::endl;
  // std::endl flushes, so the first line already meets the full device and failed() turns true.
  EXPECT_TRUE(full.failed()) << "the flush of a line must already fail";
  full.stream() << "1 up" << std::endl;
  EXPECT_FALSE(full.commit());
  EXPECT_EQ(full.error(), "--record /dev/full: No space left on device");
}

// Writing through /proc/self/fd to the pipe's write end gives an OutputFile on a pipe, which must
// be written directly.
TEST(OutputFile, APipeWhoseReaderWentAwayFailsWithBrokenPipe) {
  // The programs ignore SIGPIPE so that this is a failed write and not the end of the process.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    OutputFile file("/proc/self/fd/" + std::to_string(ends[1]), "--trace -");
    EXPECT_TRUE(file.direct());
    file.stream() << "read" << std::endl;
    char received[8] = {};
    // The 5 bytes are "read" plus its newline. After that the read end is closed, so the next
    // flush has no reader.
    EXPECT_EQ(::read(ends[0], received, sizeof received), 5);
    ::close(ends[0]);
    file.stream() << "not read" << std::endl;
    EXPECT_EQ(file.errorNumber(), EPIPE);
    EXPECT_FALSE(file.commit());
  }
  ::close(ends[1]);
  // The earlier SIGPIPE handler is restored so later tests run as before.
  std::signal(SIGPIPE, previous);
}

// 200 lines of 100 characters plus a newline make 20200 bytes, more than the 8192 left free, so
// each target hits ENOSPC. The loop stops at the first failure.
TEST(OutputFile, AFullDiskFailsTheFileAndLeavesNeitherItNorAPieceOfIt) {
  SmallDisk disk(64);
  if (!disk.mounted()) {
    GTEST_SKIP() << disk.why();
  }
  disk.fillLeaving(8192);
  const std::filesystem::path old = disk.path() / "old.jsonl";
  { std::ofstream(old) << "kept\n"; }
  const std::string record(100, 'r');
  // The full disk is tried with both a new name and the existing old.jsonl, which must keep
  // "kept\n".
  for (const std::filesystem::path& target : {disk.path() / "new.jsonl", old}) {
    OutputFile file(target, "--trace " + target.filename().string());
    ASSERT_FALSE(file.failed()) << file.error();
    for (int line = 0; line < 200 && !file.failed(); ++line) {
      file.stream() << record << std::endl;
    }
    EXPECT_EQ(file.errorNumber(), ENOSPC);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), "--trace " + target.filename().string() + ": No space left on device");
  }
  EXPECT_EQ(namesIn(disk.path()), (std::vector<std::string>{"filler", "old.jsonl"}));
  EXPECT_EQ(readWholeFile(old), "kept\n");
}

// Replace::Never makes commit refuse a target that already exists, with EEXIST. Both the other
// contents and the folder's single name stay as they were.
TEST(OutputFile, WithoutReplacingAnExistingTargetIsLeftAloneAndTheCommitSaysSo) {
  TempFolder folder;
  const std::filesystem::path taken = folder.write("shot.png", "someone else's");
  OutputFile file(taken, "shot.png");
  file.write("mine");
  EXPECT_FALSE(file.commit(OutputFile::Replace::Never));
  EXPECT_EQ(file.errorNumber(), EEXIST);
  EXPECT_EQ(readWholeFile(taken), "someone else's");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"shot.png"});
}

// The first four pairs are one file spelt differently: the same path, through ".", through a
// symlink, and through "sub/.." with no such folder. "-" with "-" also counts as shared, while "-"
// with a file does not. On a clash the message gives both labels and the second path as spelt.
TEST(OutputNames, TwoOutputsNamingOneFileAreFoundHoweverTheyAreSpelt) {
  TempFolder folder;
  const std::filesystem::path file = folder.write("a.jsonl", "");
  std::filesystem::create_symlink(file, folder.path() / "link.jsonl");
  const std::filesystem::path other = folder.path() / "b.jsonl";
  const struct {
    std::filesystem::path first;
    std::filesystem::path second;
    bool shared;
  } cases[] = {
      {file, file, true},
      {file, folder.path() / "." / "a.jsonl", true},
      {file, folder.path() / "link.jsonl", true},
      {other, folder.path() / "sub" / ".." / "b.jsonl", true},
      {"-", "-", true},
      {file, other, false},
      {"-", file, false},
  };
  for (const auto& pair : cases) {
    const std::string found =
        findSharedOutput({{"--record", pair.first}, {"--trace", pair.second}});
    EXPECT_EQ(!found.empty(), pair.shared) << pair.first << " and " << pair.second;
    if (pair.shared) {
      EXPECT_EQ(found, "--record and --trace name one file: " + pair.second.string());
    }
  }
}

}  // namespace
}  // namespace duomaze
