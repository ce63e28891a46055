/*
 * Tests playtestLevel and formatPlaytestTable. playtestLevel plays a level file for the given
 * number of games and counts games, wins, losses, passes, passes of won games and health in won
 * games. formatPlaytestTable prints one row per level. Each test writes level.dat through the
 * fixture and checks the counts. A level that nobody can finish lands in notPlayed and is not
 * played at all.
 */
#include "check/Playtest.h"

#include <gtest/gtest.h>

#include "support/Levels.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::levelFile;
using testing_support::TempFolder;

// A row of 29 characters with each piece of text starting at its column.
std::string placed(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(29, ' ');
  for (const auto& [column, text] : pieces) {
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  }
  return row;
}

// Writes level.dat with no next level and the given parameter lines and rows, then playtests it
// for the given number of games.
class PlaytestTest : public testing::Test {
 protected:
  PlaytestResult play(const std::vector<std::string>& parameters,
                      const std::vector<std::string>& rows, int games) {
    folder_.write("level.dat", levelFile("", parameters, rows));
    PlaytestOptions options;
    options.games = games;
    return playtestLevel(folder_.path() / "level.dat", options);
  }

  TempFolder folder_;
};

const std::vector<std::string> kNoMonsters = {"0", "0", "0", "0", "0", "0"};

TEST_F(PlaytestTest, AnExitBesideThePlayersIsAlwaysWonInTheFirstPass) {
  // Player 1 stands left of the exit, so its first key wins: one pass per game, five passes in
  // five games.
  const PlaytestResult result = play(kNoMonsters, {placed({{1, "pa"}}), placed({{1, "q"}})}, 5);
  EXPECT_TRUE(result.notPlayed.empty());
  EXPECT_EQ(result.games, 5);
  EXPECT_EQ(result.won, 5);
  EXPECT_EQ(result.passes, 5);
  EXPECT_EQ(result.healthWon[0], 0.0);
  const std::string table = formatPlaytestTable({{"level.dat", result}});
  EXPECT_NE(table.find("level.dat      5  100.0%      1.0      1.0      0.00      0.00"),
            std::string::npos)
      << table;
}

TEST_F(PlaytestTest, PlayersTakeTurnsPlayer1First) {
  // Player 1 is four steps from an exit, player 2 one step: player 2's first key, in pass 2,
  // ends the game.
  std::vector<std::string> rows(21, std::string(29, ' '));
  rows[0] = placed({{1, "p   a"}});
  rows[20] = placed({{1, "qa"}});
  const PlaytestResult result = play(kNoMonsters, rows, 3);
  EXPECT_EQ(result.won, 3);
  EXPECT_EQ(result.passesWon, 3 * 2);
}

TEST_F(PlaytestTest, TheFirstMonsterContactLoses) {
  // Direction range 0 always steps right, and the open chase gate keeps the step: onto player 1.
  const PlaytestResult result =
      play(kNoMonsters, {placed({{1, "1p"}}), "", "", placed({{1, "q"}, {29, "a"}})}, 4);
  EXPECT_EQ(result.won, 0);
  EXPECT_EQ(result.lost, 4);
  EXPECT_EQ(result.passes, 4);
}

struct BonusCase {
  const char* what;
  int exitColumn;
  std::pair<int, int> bonus;
  int passes;
  double health;
};

void PrintTo(const BonusCase& c, std::ostream* out) {
  *out << c.what;
}

class BonusDetourTest : public PlaytestTest, public testing::WithParamInterface<BonusCase> {};

TEST_P(BonusDetourTest, TakesABonusOnlyWhenItIsOnTheWay) {
  // Player 2 is walled in, so player 1 presses every key.
  std::vector<std::string> rows(21, std::string(29, ' '));
  // Player 1 starts at column 1 of row 1 and moves one cell per pass, diagonals included, so the
  // direct way to an exit in column c takes c - 1 passes. Rows 20 and 21 wall player 2 in at
  // column 29 of row 21.
  rows[0] = placed({{1, "p"}, {GetParam().exitColumn, "a"}});
  rows[19] = placed({{28, "ff"}});
  rows[20] = placed({{28, "fq"}});
  std::string& bonusRow = rows[static_cast<std::size_t>(GetParam().bonus.second - 1)];
  bonusRow[static_cast<std::size_t>(GetParam().bonus.first - 1)] = 's';
  const PlaytestResult result = play(kNoMonsters, rows, 2);
  EXPECT_EQ(result.won, 2);
  EXPECT_EQ(result.passesWon, 2 * GetParam().passes);
  // Totals cover both games, so each expectation doubles the per-game figure.
  EXPECT_EQ(result.healthWon[0], 2 * GetParam().health);
}

// Exit 12 with the bonus at column 6 of row 3: the bonus lies on an 11-pass way. Exit 13 with the
// bonus at column 7 of row 10: 9 + 9 = 18 passes, six more than 12, so it is taken. Exit 12 with
// the bonus at column 6 of row 10: 18 is seven more than 11, so it is left and no health is
// gained.
INSTANTIATE_TEST_SUITE_P(Cases, BonusDetourTest,
                         testing::Values(BonusCase{"no detour", 12, {6, 3}, 11, 1.0},
                                         BonusCase{"six steps more", 13, {7, 10}, 18, 1.0},
                                         BonusCase{"seven steps more", 12, {6, 10}, 11, 0.0}));

TEST_F(PlaytestTest, EveryGameMeetsADifferentMonsterHistory) {
  // A hall three cells high with a monster halfway: some games pass it, some do not.
  std::vector<std::string> rows(21, std::string(29, ' '));
  // Rows 9 and 13 are walls, leaving a hall in rows 10 to 12 with p, monster 1 and the exit in row
  // 11 and q in row 12.
  rows[8] = rows[12] = std::string(29, 'f');
  rows[10] = placed({{1, "p"}, {20, "1"}, {29, "a"}});
  rows[11] = placed({{1, "q"}});
  // Monster 1 gets direction range 6 and chase range 8.
  const PlaytestResult result = play({"6", "8", "0", "0", "0", "0"}, rows, 40);
  EXPECT_GT(result.won, 0);
  EXPECT_GT(result.lost, 0);
  // Every game ends either won or lost.
  EXPECT_EQ(result.won + result.lost, 40);
}

TEST_F(PlaytestTest, ALevelNobodyCanFinishIsNotPlayed) {
  const PlaytestResult result =
      play(kNoMonsters,
           {placed({{1, "p q"}, {20, "fff"}}), placed({{20, "faf"}}), placed({{20, "fff"}})}, 3);
  EXPECT_FALSE(result.notPlayed.empty());
  EXPECT_EQ(result.games, 0);
}

}  // namespace
}  // namespace duomaze
