/*
 * Checks the shipped level data on four fronts: the level chain's check findings and file names,
 * the byte layout of every .dat file, the win rates of playtests on the first and last level, and
 * whether a playtest's first game can be replayed through the game. The chain is followed from
 * lvl01.dat, and the test expects ten levels ending in one with no next level. The last test
 * copies the last level into a temporary folder as lvl01.dat, turns game 0's keys into a key
 * script and compares the replay's final trace event with the playtest result.
 */
#include <gtest/gtest.h>

#include "check/CheckChain.h"
#include "check/Playtest.h"
#include "record/KeyScript.h"
#include "support/Replay.h"

namespace duomaze {
namespace {

// The directory comes from a build definition, so these tests read the data as shipped rather than
// copies.
const std::filesystem::path kShipped = DUOMAZE_SHIPPED_DATA_DIR;

TEST(ShippedLevels, TheChainPassesTheCheckWithoutFindings) {
  const ChainCheck chain = checkChain(kShipped / "lvl01.dat");
  // Findings are printed only when a count is wrong, which shows what the check objected to.
  EXPECT_EQ(errorCount(chain), 0) << formatFindings(chain);
  EXPECT_EQ(warningCount(chain), 0) << formatFindings(chain);
  // An ASSERT here stops the name loop below from indexing past a shorter chain, and it keeps the
  // number to one or two digits.
  ASSERT_EQ(chain.levels.size(), 10U);
  for (std::size_t i = 0; i < chain.levels.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // The name is zero-padded to two digits: i = 0 gives "1" and then "lvl01.dat", while i = 9
    // gives "10" and then "lvl10.dat".
    EXPECT_EQ(chain.levels[i].path.filename(),
              "lvl" + std::string(2 - number.size(), '0') + number + ".dat");
  }
  ASSERT_TRUE(chain.levels.back().model.has_value());
  // An empty next-level name marks the end of the chain, so lvl10 must not lead anywhere.
  EXPECT_EQ(chain.levels.back().model->nextLevelName, "");
}

TEST(ShippedLevels, AreCrLfFilesOfTwentyEightLinesWithFullRows) {
  for (const auto& entry : std::filesystem::directory_iterator(kShipped)) {
    if (entry.path().extension() != ".dat") continue;
    const std::string text = testing_support::readWholeFile(entry.path());
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    // start reaches text.size() only when the file ends in CR LF. A file whose last line lacks it
    // leaves start short.
    EXPECT_EQ(start, text.size()) << entry.path() << ": the last line lacks its CR LF";
    ASSERT_EQ(lines.size(), 28U) << entry.path();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A lone CR or LF inside a line would mean mixed line endings that the CR LF split cannot
      // see.
      EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos) << entry.path() << ":" << i + 1;
      // The first seven lines are exempt from the width check. From the eighth line on, each of
      // the 21 lines must be exactly 29 characters, the full rows the test name refers to.
      if (i >= 7) {
        EXPECT_EQ(lines[i].size(), 29U) << entry.path() << ":" << i + 1;
      }
    }
  }
}

// The first level is learnable and the last one hard but winnable.
TEST(ShippedLevels, DifficultyRisesFromTheFirstLevelToTheLast) {
  PlaytestOptions options;
  // With 30 games per level, the bounds below are counts of won games out of 30.
  options.games = 30;
  const PlaytestResult first = playtestLevel(kShipped / "lvl01.dat", options);
  const PlaytestResult last = playtestLevel(kShipped / "lvl10.dat", options);
  EXPECT_GE(first.won, 27);  // 90 %
  EXPECT_GE(last.won, 5);    // 15 %
  EXPECT_LE(last.won, 13);   // 45 %
}

// Game 0 meets the monsters of a real game that starts with the level: its keys, replayed
// through the game itself, must end the game in the same pass with the same outcome. The
// last level, played first, has the monsters to make that a close test.
TEST(ShippedLevels, ThePlaytestsFirstGameIsTheRealGame) {
  const testing_support::TempFolder folder;
  // The last level is copied under the first level's name, so a game that starts at the beginning
  // of the chain plays it first.
  folder.write("lvl01.dat", testing_support::readWholeFile(kShipped / "lvl10.dat"));
  PlaytestOptions options;
  options.games = 1;
  const PlaytestResult result = playtestLevel(folder.path() / "lvl01.dat", options);
  ASSERT_EQ(result.games, 1);
  std::string script;
  // Passes are 1-based in the script, and passes with no key are skipped. For example, an up key
  // at index 4 becomes the line "5 up".
  for (std::size_t pass = 0; pass < result.firstGameKeys.size(); ++pass) {
    if (!result.firstGameKeys[pass].empty()) {
      script += std::to_string(pass + 1) + " " + keyNameOf(result.firstGameKeys[pass]) + "\n";
    }
  }
  const testing_support::TempFolder scratch;
  // The replay runs the game on the same folder, so it starts with the same level the playtest
  // used.
  const auto run = testing_support::runReplay(scratch, {"--dir", folder.path().string()}, script);
  ASSERT_FALSE(run.trace.empty()) << run.errors;
  const auto& end = run.trace.back();
  EXPECT_EQ(end["event"], "end");
  EXPECT_EQ(end["outcome"], result.won == 1 ? "won" : "lost");
  // firstGameKeys holds one entry per pass, empty where no key was pressed, so its size is the
  // pass game 0 ended in.
  EXPECT_EQ(end["pass"], result.firstGameKeys.size());
}

}  // namespace
}  // namespace duomaze
