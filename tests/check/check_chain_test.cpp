/*
 * Tests checkChain and the check command built on it. checkChain starts at one level file, follows
 * each level's first line to the next file and records one CheckedLevel with its findings per file
 * read. The chain tests write small level files into a temporary folder and look for a finding by
 * line, severity and message text. What an earlier level placed also shapes the findings of the
 * next. The command tests run the built program through the shell and read its output and exit
 * status.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>

#include "check/CheckChain.h"
#include "support/Levels.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::levelFile;
using testing_support::TempFolder;

const std::vector<std::string> kParameters = {"5", "9", "0", "0", "0", "0"};

// Pads a row with blanks to the maze's 29 columns so no short-row warning is raised; longer text
// is cut to 29.
std::string row(std::string text) {
  text.resize(29, ' ');
  return text;
}

// A level without findings of its own that leads to `next`.
std::string level(const std::string& next, const std::string& monsters = "1") {
  // Row 1 has p in column 1, q in column 3 and the bonus s in column 7; row 3 has the monster
  // digit in column 6 and the exit a in column 11.
  return levelFile(next, kParameters, {row("p q   s"), "", row("     " + monsters + "    a")});
}

bool hasFinding(const CheckedLevel& level, int line, Severity severity, const std::string& text) {
  return std::any_of(level.findings.begin(), level.findings.end(), [&](const Finding& f) {
    return f.line == line && f.severity == severity && f.message.find(text) != std::string::npos;
  });
}

TEST(CheckChain, FollowsTheNextLevelsToTheLastOne) {
  TempFolder folder;
  folder.write("lvl01.dat", level("lvl02.dat"));
  folder.write("LVL02.DAT", level("lvl03.dat"));  // found regardless of case, as the game does
  folder.write("lvl03.dat", level(""));
  // The chain ends at lvl03.dat because its next-level line is empty.
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  ASSERT_EQ(chain.levels.size(), 3U);
  // The recorded path keeps the name as it is on disk, not as lvl01.dat writes it.
  EXPECT_EQ(chain.levels[1].path.filename(), "LVL02.DAT");
  EXPECT_EQ(errorCount(chain), 0);
  EXPECT_EQ(warningCount(chain), 0);
}

TEST(CheckChain, AMissingNextLevelIsAnErrorAtLine1) {
  TempFolder folder;
  folder.write("lvl01.dat", level("lvl02.dat"));
  // The leading blank is part of the name, so the named file does not exist; the chain stops after
  // lvl02.dat, and lvl03.dat is never checked.
  folder.write("lvl02.dat", level(" lvl03.dat"));
  folder.write("lvl03.dat", level(""));
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  ASSERT_EQ(chain.levels.size(), 2U);
  EXPECT_TRUE(hasFinding(chain.levels[1], 1, Severity::Error,
                         "' lvl03.dat' does not exist (the name's leading and trailing blanks "
                         "belong to it); the game stops with run-time error 53"));
}

TEST(CheckChain, ANextLevelInAMissingFolderIsAnError) {
  TempFolder folder;
  // Here the folder part is missing rather than the file, which is reported with a different
  // run-time error than a missing file.
  folder.write("lvl01.dat", level("nowhere/lvl02.dat"));
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  EXPECT_TRUE(hasFinding(chain.levels[0], 1, Severity::Error, "run-time error 76"));
}

// The next level as the game would open it: only a regular file, or a link to one, is read.
// A named pipe without a writer must not hold the check up.
TEST(CheckChain, ANextLevelThatIsNoRegularFileStopsLikeTheGame) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* finding;  // empty: followed like a plain file
  };
  const std::vector<Case> cases = {
      {"named pipe",
       [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "cannot be opened; the game stops with run-time error 75"},
      {"dangling link",
       [](const std::filesystem::path& at) {
         std::filesystem::create_symlink(at.parent_path() / "gone.dat", at);
       },
       "does not exist; the game stops with run-time error 53"},
      {"link to a level",
       [](const std::filesystem::path& at) {
         // The link leads to last.dat, whose empty next-level line ends the chain, so following
         // the link gives exactly two levels.
         std::filesystem::create_symlink(at.parent_path() / "last.dat", at);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for every case, so a pipe or link made by one case cannot turn up in the
    // next.
    TempFolder folder;
    folder.write("lvl01.dat", level("lvl02.dat"));
    folder.write("last.dat", level(""));
    c.make(folder.path() / "lvl02.dat");
    const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
    // Only the first character is tested: an empty finding string selects the case where the chain
    // is followed.
    if (*c.finding == '\0') {
      EXPECT_EQ(chain.levels.size(), 2U);
      EXPECT_EQ(errorCount(chain), 0);
    } else {
      ASSERT_EQ(chain.levels.size(), 1U);
      EXPECT_TRUE(hasFinding(chain.levels[0], 1, Severity::Error, c.finding));
    }
  }
}

TEST(CheckChain, ALoopIsAnError) {
  TempFolder folder;
  folder.write("lvl01.dat", level("lvl02.dat"));
  folder.write("lvl02.dat", level("lvl03.dat"));
  folder.write("lvl03.dat", level("lvl02.dat"));
  // lvl03.dat leads back to lvl02.dat, so the loop is reported once, on the third level, the one
  // that closes it, and on no other level of the cycle.
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  ASSERT_EQ(chain.levels.size(), 3U);
  EXPECT_TRUE(hasFinding(chain.levels[2], 1, Severity::Error, "cannot be won"));
  EXPECT_EQ(errorCount(chain), 1);
}

TEST(CheckChain, ALevelThatNamesItselfLoops) {
  TempFolder folder;
  // The loop is found on the first and only level, so the chain has one entry.
  folder.write("lvl01.dat", level("lvl01.dat"));
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  ASSERT_EQ(chain.levels.size(), 1U);
  EXPECT_TRUE(hasFinding(chain.levels[0], 1, Severity::Error, "closes a loop"));
}

TEST(CheckChain, FiguresOfEarlierLevelsCarryOver) {
  TempFolder folder;
  // lvl01.dat places monster 2 instead of monster 1, and lvl02.dat has no p, q or monster of its
  // own, only an exit in column 8 of row 2.
  folder.write("lvl01.dat", level("lvl02.dat", "2"));
  folder.write("lvl02.dat", levelFile("", kParameters, {"", row("       a")}));
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  ASSERT_EQ(chain.levels.size(), 2U);
  const CheckedLevel& second = chain.levels[1];
  EXPECT_TRUE(hasFinding(second, 0, Severity::Warning,
                         "player 1 starts where it stood when the previous level ended"));
  EXPECT_TRUE(hasFinding(second, 0, Severity::Warning, "monster 2 of"));
  EXPECT_FALSE(hasFinding(second, 0, Severity::Warning, "monster 1 of"));
  // Without a start of its own, where the players stand is unknown: no route is judged.
  EXPECT_EQ(errorCount(chain), 0);
}

TEST(CheckChain, AFileThatStopsTheGameEndsTheChain) {
  TempFolder folder;
  // Only two lines, far fewer than a level has, so the game would stop reading this file: no model
  // is built and lvl02.dat is not followed.
  folder.write("lvl01.dat", "lvl02.dat\r\n5\r\n");
  folder.write("lvl02.dat", level(""));
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  ASSERT_EQ(chain.levels.size(), 1U);
  EXPECT_FALSE(chain.levels[0].model.has_value());
}

TEST(CheckChain, ReportsLikeACompilerWithErrorsFirst) {
  TempFolder folder;
  folder.write("lvl01.dat", levelFile("lvl02.dat", {"5", "9", "0", "0", "0", "0"},
                                      {row("p q   s"), "  ff", row("     1    a")}));
  folder.write("lvl02.dat", levelFile("", {"5", "slow", "0", "0", "0", "0"},
                                      {row("p q   s"), "", row("     1    a")}));
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  const std::string first = (folder.path() / "lvl01.dat").string();
  const std::string second = (folder.path() / "lvl02.dat").string();
  EXPECT_EQ(formatFindings(chain),
            second +
                ":3: error: monster 1's chase range 'slow' is not a number; the game reads 0\n" +
                first +
                ":9: warning: the row is 4 characters long; the game repeats its last character "
                "'f' (walls) up to column 29\n"
                "1 error and 1 warning in 2 level files\n");
}

TEST(CheckChain, AMissingFirstFileIsAnError) {
  TempFolder folder;
  // No file is written, so the first level itself cannot be read, and that counts as one error.
  const ChainCheck chain = checkChain(folder.path() / "lvl01.dat");
  EXPECT_EQ(errorCount(chain), 1);
}

// Runs the built check program through the shell, sends both its output streams to a file in a
// scratch folder and returns its exit status, or -1 when it did not exit normally. The arguments
// go into the command as given, so callers quote paths themselves.
int runCheck(const std::string& arguments, std::string& output) {
  TempFolder scratch;
  const std::filesystem::path out = scratch.path() / "out.txt";
  const std::string command = std::string(DUOMAZE_CHECK_PATH) + " " + arguments + " >" +
                              testing_support::shellQuoted(out) + " 2>&1";
  const int raw = std::system(command.c_str());
  output = testing_support::readWholeFile(out);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(CheckCommand, ExitStatusSaysWhetherThereAreErrors) {
  TempFolder folder;
  // good.dat has only a short-row warning and must exit with 0; bad.dat names a missing next
  // level, an error, and must exit with 1. A --playtest count that is not a number and an unknown
  // option must both exit with 2.
  folder.write("good.dat",
               levelFile("", kParameters, {row("p q   s"), "  ff", row("     1    a")}));
  folder.write("bad.dat", level("missing.dat"));
  std::string output;
  EXPECT_EQ(runCheck(testing_support::shellQuoted(folder.path() / "good.dat"), output), 0)
      << output;
  EXPECT_NE(output.find("good.dat:9: warning:"), std::string::npos) << output;
  EXPECT_EQ(runCheck(testing_support::shellQuoted(folder.path() / "bad.dat"), output), 1) << output;
  EXPECT_NE(output.find("bad.dat:1: error:"), std::string::npos) << output;
  EXPECT_EQ(runCheck("--playtest nope", output), 2) << output;
  EXPECT_EQ(runCheck("--bogus", output), 2) << output;
}

TEST(CheckCommand, HelpExplainsTheFormat) {
  std::string output;
  EXPECT_EQ(runCheck("--help", output), 0);
  for (const char* text : {"28 lines", "CR LF", "direction range", "chase range", "f wall",
                           "a exit", "s bonus", "--playtest"}) {
    EXPECT_NE(output.find(text), std::string::npos) << text;
  }
}

TEST(CheckCommand, PlaytestPrintsATableRow) {
  TempFolder folder;
  // With all parameters 0 and the exit beside player 1, each of the 3 games is won on its first
  // pass, which the table row shows.
  folder.write("lvl01.dat", levelFile("", {"0", "0", "0", "0", "0", "0"}, {row("pa"), row("q")}));
  std::string output;
  EXPECT_EQ(
      runCheck("--playtest 3 " + testing_support::shellQuoted(folder.path() / "lvl01.dat"), output),
      0);
  EXPECT_NE(output.find("lvl01.dat      3  100.0%      1.0      1.0      0.00      0.00"),
            std::string::npos)
      << output;
}

}  // namespace
}  // namespace duomaze
